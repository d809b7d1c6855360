// The battle unit tests' board, shared with the ability tests.
#include "tests/battle/support/unit_stage.cpp"
