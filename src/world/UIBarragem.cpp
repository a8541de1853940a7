#include "world/UIBarragem.h"

float UIBarragem::VazaoSliderCurrentValue = 1.0f;
