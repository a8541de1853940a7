// Keeps the water's reflection probe up to date: it renders the probe when it becomes active, then again
// every `skipframes` frames once the previous render has finished.
#pragma once

#include "platform/GameObject.h"
#include "platform/ReflectionProbe.h"
#include "platform/Routine.h"

class RPRenderer : public engine::Component {
    VI_COMPONENT(RPRenderer)
public:
    engine::Ref<engine::ReflectionProbe> rp;  // default: the probe on the same object
    int skipframes = 200;
    bool alreadyRendered = false;
    int latestRenderId = 0;

    void Reflect(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine Refresh();
    engine::RoutineHandle routine_;
};
