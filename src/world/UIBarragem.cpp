/*
 * Gives the outflow slider's shared value its storage, starting at zero.
 */
#include "world/UIBarragem.h"

float UIBarragem::VazaoSliderCurrentValue = 0.0f;
