// Line graphs: polylines drawn inside the element's rectangle, for charts. Each series is a list of
// points in normalised coordinates of the rectangle (0,0 bottom-left, 1,1 top-right; points outside are
// clipped by the drawing, not moved) and a colour (times the graphic's colour). The line width is in
// canvas units, so it scales with the interface.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

#include "platform/ui/Graphic.h"

namespace engine {

class LineGraph : public Graphic {
    VI_COMPONENT(LineGraph)
public:
    struct Series {
        glm::vec4 color{1.0f};
        std::vector<glm::vec2> points;
    };

    LineGraph() { raycastTarget = false; }

    float lineWidth = 2.0f;

    const std::vector<Series>& series() const { return series_; }
    // Replaces series i (the list grows as needed). Points are copied.
    void SetSeries(size_t i, glm::vec4 color, const std::vector<glm::vec2>& points);
    // Drops every series from index count on.
    void SetSeriesCount(size_t count);
    // Changes with every change of the series (the drawing redraws only then).
    uint64_t version() const { return version_; }

    void Reflect(FieldVisitor& v) override;

private:
    std::vector<Series> series_;
    uint64_t version_ = 0;
};

}  // namespace engine
