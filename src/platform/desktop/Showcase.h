// The renderer's showcase: an island with hills and beaches in a sea, a few low-poly buildings (solar
// panels, wind turbines, a transformer, the electric central), a cable line, rain and a panel of text in
// English, Portuguese and Spanish. Built in code (`voltisle --showcase`); also the scene of the frame
// budget run.
#pragma once

namespace engine {
class Camera;
}

namespace engine::desktop {

struct ShowcaseOptions {
    bool buildings = true;     // the hand-placed buildings, cable and props
    int extraBuildings = 0;    // more buildings scattered over the land (instanced: one mesh per kind)
    bool rain = true;
    bool panel = true;         // the interface panel with the three languages
    bool trees = true;
};

// Builds the scene in the active scene, with its camera (tagged "MainCamera", with the listener).
Camera* BuildShowcase(const ShowcaseOptions& options = {});

}  // namespace engine::desktop
