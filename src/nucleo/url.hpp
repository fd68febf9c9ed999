#pragma once
// URL parsing and serialisation (a WHATWG URL Standard subset) and the
// application/x-www-form-urlencoded codec.
