#include <gtest/gtest.h>

#include "model/SentenceSplitter.h"
