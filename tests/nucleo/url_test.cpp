#include "nucleo/url.hpp"

#include <gtest/gtest.h>
