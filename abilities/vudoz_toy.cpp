#include "abilities/vudoz_toy.h"
