// The animation library's features, in a chunk of their own loaded on first use.
import { domAnimation } from 'motion/react';

export default domAnimation;
