// The dam's window. The dam work gives it its behaviour; the save file keeps the outflow slider's value.
#pragma once

class UIBarragem {
public:
    static float VazaoSliderCurrentValue;  // the outflow slider, 0 … 1 (it runs backwards: 1 is closed)
    static void ResetStatics() { VazaoSliderCurrentValue = 1.0f; }
};
