#include "nucleo/url.hpp"
