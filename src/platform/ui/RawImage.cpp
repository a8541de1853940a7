/*
 * Registers RawImage, which adds no reflected fields to Graphic's own.
 */
#include "platform/ui/RawImage.h"

#include "platform/Content.h"

namespace engine {

void RawImage::Reflect(FieldVisitor& v) { Graphic::Reflect(v); }

VI_REGISTER_COMPONENT(RawImage);

}  // namespace engine
