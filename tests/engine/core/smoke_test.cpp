/*
 * Checks that an engine can be constructed and destroyed.
 */
#include <gtest/gtest.h>
#include "engine/core/engine.hpp"
TEST(Smoke, Builds) { engine::Engine e(std::make_unique<engine::ManualClock>()); SUCCEED(); }
