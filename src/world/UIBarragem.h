// The dam's window. The dam work gives it its behaviour; the save file keeps the outflow slider's value.
#pragma once

class UIBarragem {
public:
    static float VazaoSliderCurrentValue;  // the outflow slider, 0 … 1
    static void ResetStatics() { VazaoSliderCurrentValue = 0.0f; }
};
