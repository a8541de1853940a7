/*
 * Stores a line graph's polylines and raises version_ only when a call alters them, so setting
 * equal data each frame causes no redraw.
 */
#include "platform/ui/LineGraph.h"

#include "platform/Content.h"

namespace engine {

VI_REGISTER_COMPONENT(LineGraph);

void LineGraph::SetSeries(size_t i, glm::vec4 color, const std::vector<glm::vec2>& points) {
    // Indices skipped by the growth become empty white series.
    if (series_.size() <= i) series_.resize(i + 1);
    Series& s = series_[i];
    if (s.color == color && s.points == points) return;
    s.color = color;
    s.points = points;
    ++version_;
}

void LineGraph::SetSeriesCount(size_t count) {
    if (series_.size() <= count) return;
    series_.resize(count);
    ++version_;
}

void LineGraph::Reflect(FieldVisitor& v) {
    Graphic::Reflect(v);
    v("lineWidth", lineWidth);
}

}  // namespace engine
