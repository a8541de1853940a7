// GLSL sources of the desktop renderer (GLSL 3.30 core).
#pragma once

namespace engine::desktop::shaders {

// Shared lighting, fog and colour-space helpers, pasted into the fragment shaders.
#define VI_GLSL_COMMON                                                                                   \
    "vec3 toLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }\n"                              \
    "vec3 toDisplay(vec3 c) { return pow(max(c, vec3(0.0)), vec3(1.0 / 2.2)); }\n"                       \
    "uniform vec3 uCamPos;\n"                                                                            \
    "uniform int uFogMode;\n" /* 0 off, 1 linear, 2 exp, 3 exp2 */                                       \
    "uniform vec3 uFogParams;\n" /* density, start, end */                                               \
    "uniform vec3 uFogColor;\n"  /* linear */                                                            \
    "float fogFactor(float d) {\n"                                                                       \
    "  if (uFogMode == 1) return clamp((uFogParams.z - d) / max(uFogParams.z - uFogParams.y, 1e-4), 0.0, 1.0);\n" \
    "  if (uFogMode == 2) return clamp(exp(-uFogParams.x * d), 0.0, 1.0);\n"                             \
    "  if (uFogMode == 3) { float x = uFogParams.x * d; return clamp(exp(-x * x), 0.0, 1.0); }\n"        \
    "  return 1.0;\n"                                                                                    \
    "}\n"

// The lit program comes in variants, one for each set of features a draw needs, so that no pixel runs
// (and, on a software renderer, pays for) the code of features its draw does not have: the source below is
// compiled with a "#define" line for each of TEXTURED, UNLIT, WATER, FLAT_NORMALS, SHADOWED, LIGHTS and
// REFLECT that the variant has (LitSource puts them after the version line).
//
// The colour to linear light and the fog are worked out per vertex (far fewer vertices than pixels):
// the colours of a triangle's corners are mostly the same, and the fog changes slowly with distance.
inline const char* kLitVertex = VI_GLSL_COMMON R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
layout(location = 4) in mat4 iModel;
layout(location = 8) in vec3 iN0;
layout(location = 9) in vec3 iN1;
layout(location = 10) in vec3 iN2;
uniform mat4 uViewProj;
uniform vec4 uTexST;
uniform vec3 uColorLinear;  // the material's colour, linear
uniform float uAlpha;       // and its alpha
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;  // linear, times the material's colour
out vec2 vUv;
out float vFog;
#ifdef WATER
uniform float uTime;
uniform float uWaveHeight;
float waves(vec2 p, float t) {
  float h = sin(dot(p, vec2(0.110, 0.060)) + t * 1.10) * 0.50;
  h += sin(dot(p, vec2(-0.070, 0.130)) + t * 0.85) * 0.35;
  h += sin(dot(p, vec2(0.230, -0.190)) + t * 1.70) * 0.15;
  return h;
}
#endif
void main() {
  vec4 w = iModel * vec4(aPos, 1.0);
#ifdef WATER
  w.y += waves(w.xz, uTime) * uWaveHeight;
#endif
  vWorld = w.xyz;
  vNormal = mat3(iN0, iN1, iN2) * aNormal;
  vColor = vec4(toLinear(aColor.rgb) * uColorLinear, aColor.a * uAlpha);
  vUv = aUv * uTexST.xy + uTexST.zw;
  vFog = fogFactor(length(w.xyz - uCamPos));
  gl_Position = uViewProj * w;
}
)";

// Gets the base colour, then a normal, then sunlight times shadow plus ambient, and mixes in fog
// last, all in linear light until toDisplay. UNLIT skips light and fog. WATER and FLAT_NORMALS
// take the face normal from screen derivatives of vWorld, so they need no usable vertex normals;
// REFLECT has an effect just together with WATER. The wrap gives a face edge-on to the sun 0.15 /
// 1.15 = 0.13 of its light, reaching 0 at a dot product of -0.15. uSunDir and the spot directions
// must be unit vectors, and uLightCount at most 8, the size of the arrays.
inline const char* kLitFragment = VI_GLSL_COMMON R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
in float vFog;
out vec4 oColor;
uniform vec3 uEmission;    // linear
#ifdef TEXTURED
uniform sampler2D uTex;
#endif
uniform vec3 uSunDir;      // towards the sun
uniform vec3 uSunColor;    // linear, times intensity
uniform vec3 uSkyAmbient;  // linear
uniform vec3 uGroundAmbient;

#ifdef SHADOWED
uniform sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix;
uniform float uShadowTexel;
uniform float uShadowStrength;
uniform float uShadowDistance;
uniform float uShadowMapTexel;  // 1 / the shadow map's size

float shadowAt(vec3 world, vec3 n, float ndl) {
  float dist = length(world - uCamPos);
  if (dist > uShadowDistance) return 1.0;
  // Normal offset against acne on slopes that face away from the sun.
  vec3 p = world + n * uShadowTexel * 1.5 * (1.5 - ndl);
  vec4 s = uShadowMatrix * vec4(p, 1.0);
  vec3 q = s.xyz / s.w;
  if (q.x <= 0.0 || q.x >= 1.0 || q.y <= 0.0 || q.y >= 1.0 || q.z >= 1.0) return 1.0;
  float bias = 0.0015;
  float t = uShadowMapTexel;
  float sum = texture(uShadowMap, vec3(q.xy + vec2(-0.5, -0.5) * t, q.z - bias));
  sum += texture(uShadowMap, vec3(q.xy + vec2(0.5, -0.5) * t, q.z - bias));
  sum += texture(uShadowMap, vec3(q.xy + vec2(-0.5, 0.5) * t, q.z - bias));
  sum += texture(uShadowMap, vec3(q.xy + vec2(0.5, 0.5) * t, q.z - bias));
  float lit = sum * 0.25;
  // Fade out towards the shadow distance.
  float fade = smoothstep(uShadowDistance * 0.8, uShadowDistance, dist);
  return mix(mix(1.0, lit, uShadowStrength), 1.0, fade);
}
#endif

#ifdef LIGHTS
uniform int uLightCount;
uniform vec4 uLightPos[8];     // xyz position, w range
uniform vec4 uLightColor[8];   // rgb linear × intensity, w type (0 directional, 1 point, 2 spot)
uniform vec4 uLightSpot[8];    // xyz direction the spot shines along, w cos of the half angle

vec3 otherLights(vec3 n) {
  vec3 light = vec3(0.0);
  for (int i = 0; i < uLightCount; ++i) {
    if (uLightColor[i].w < 0.5) {  // another directional light
      light += uLightColor[i].rgb * max(dot(n, -uLightSpot[i].xyz), 0.0);
      continue;
    }
    vec3 d = uLightPos[i].xyz - vWorld;
    float dist = length(d);
    float range = uLightPos[i].w;
    if (dist >= range) continue;
    vec3 l = d / max(dist, 1e-4);
    float r = dist / range;
    float att = clamp(1.0 - r * r, 0.0, 1.0);
    att = att * att / (1.0 + 8.0 * r * r);
    if (uLightColor[i].w > 1.5) {
      float c = dot(-l, uLightSpot[i].xyz);
      att *= smoothstep(uLightSpot[i].w, mix(uLightSpot[i].w, 1.0, 0.25), c);
    }
    light += uLightColor[i].rgb * att * max(dot(n, l), 0.0);
  }
  return light;
}
#endif

#ifdef WATER
uniform vec3 uHorizon;     // linear sky horizon, for water reflections
#ifdef REFLECT
uniform sampler2D uRefl0, uRefl1, uRefl2, uRefl3;  // looking +Z, +X, -Z, -X (90 degrees each)

// The probe's picture in the reflected direction (steep directions take the top of the views).
vec3 probeSeen(vec3 r) {
  r.y = max(r.y, 0.0);
  vec2 uv;
  if (abs(r.z) >= abs(r.x)) {
    float f = abs(r.z);
    uv = vec2(0.5 + 0.5 * (r.z > 0.0 ? r.x : -r.x) / f, min(0.5 + 0.5 * r.y / f, 0.995));
    return r.z > 0.0 ? texture(uRefl0, uv).rgb : texture(uRefl2, uv).rgb;
  }
  float f = abs(r.x);
  uv = vec2(0.5 + 0.5 * (r.x > 0.0 ? -r.z : r.z) / f, min(0.5 + 0.5 * r.y / f, 0.995));
  return r.x > 0.0 ? texture(uRefl1, uv).rgb : texture(uRefl3, uv).rgb;
}
#endif
#endif

void main() {
  vec4 base = vColor;
#ifdef TEXTURED
  vec4 t = texture(uTex, vUv);
  base *= vec4(toLinear(t.rgb), t.a);
#endif
  vec3 albedo = base.rgb;
  float alpha = base.a;
#ifdef UNLIT
  oColor = vec4(toDisplay(albedo + uEmission), alpha);
#else
#if defined(WATER)
  vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
  if (n.y < 0.0) n = -n;
#elif defined(FLAT_NORMALS)
  vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
  if (dot(n, uCamPos - vWorld) < 0.0) n = -n;
#else
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
#endif
  float ndl = dot(n, uSunDir);
  // Soft light: a little wrap so that faces turned from the sun are not flat black.
  float diffuse = clamp((ndl + 0.15) / 1.15, 0.0, 1.0);
#ifdef SHADOWED
  float shadow = shadowAt(vWorld, n, clamp(ndl, 0.0, 1.0));
#else
  float shadow = 1.0;
#endif
  vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
  vec3 light = ambient + uSunColor * diffuse * shadow;
#ifdef LIGHTS
  light += otherLights(n);
#endif
  vec3 color = albedo * light;
#ifdef WATER
  vec3 v = normalize(uCamPos - vWorld);
  float fresnel = pow(1.0 - max(dot(n, v), 0.0), 4.0);
  vec3 h = normalize(uSunDir + v);
  // A tight, moderate glint: the facets are large and nearly flat, so a broad one turns whole
  // stretches of calm water white (and what floats on them) when the sun is behind the view.
  float glint = pow(max(dot(n, h), 0.0), 600.0) * 0.8 * shadow;
#ifdef REFLECT
  vec3 sky = toLinear(probeSeen(reflect(-v, n)));
  color = mix(color, sky, fresnel * 0.6 + 0.12) + uSunColor * glint;
#else
  vec3 sky = uHorizon * (0.6 + 0.4 * max(uSunDir.y, 0.0));
  color = mix(color, sky, fresnel * 0.6) + uSunColor * glint;
#endif
  alpha = mix(alpha, 1.0, fresnel);
#endif
  color += uEmission;
  color = mix(uFogColor, color, vFog);
  oColor = vec4(toDisplay(color), alpha);
#endif
}
)";

// Depth pass from the light's point of view. It reads the position at location 0 and the instance
// matrix at 4 to 7, the same places as kLitVertex, so the vertex arrays set up by Upload and
// SetupInstanceAttributes serve both. A change of those locations has to be made in both shaders
// and in the setup code.
inline const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 4) in mat4 iModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * (iModel * vec4(aPos, 1.0)); }
)";

// Empty because the depth is written without it, and the shadow framebuffer has no colour buffer
// to write to.
inline const char* kShadowFragment = R"(#version 330 core
void main() {}
)";

// Makes one triangle that covers the screen from gl_VertexID alone: vertices 0, 1 and 2 land at
// (-1, -1), (3, -1) and (-1, 3), and the parts outside are clipped. Draw 3 vertices with some
// vertex array bound; no attribute is read. Depth is 1.0, the far plane, so against a cleared
// depth buffer a depth test has to let equal values pass.
inline const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Carries the pixel back to the near and far planes; the difference of the two points is the view
// direction in the world, whose y picks the colour between bottom, horizon and top. A cell has a
// star when its hash reaches 0.975, and the rest of the hash sets the brightness: 0.9875 gives b =
// 0.5 and a factor of 0.35 + 0.65 × 0.25 = 0.51. Fog comes after stars and sun so that it covers
// them: uSkyFog works fully at and below the horizon and ends at y = 0.45, while uSkyHaze at 1
// leaves 15% of the sky everywhere.
inline const char* kSkyFragment = "#version 330 core\n" VI_GLSL_COMMON R"(
in vec2 vNdc;
out vec4 oColor;
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uSkyFog;  // how much fog covers the horizon (0 none)
uniform float uSkyHaze; // how much fog covers the whole sky (0 none)
uniform float uStars;   // star field visibility (0 none)
float starHash(vec3 p) { return fract(sin(dot(p, vec3(12.9898, 78.233, 45.164))) * 43758.5453); }
// Fixed stars: one in a few hundred cells of a grid around the viewer holds a star at a jittered spot.
vec3 starField(vec3 dir) {
  vec3 q = dir * 260.0;
  vec3 cell = floor(q);
  float h = starHash(cell);
  if (h < 0.975) return vec3(0.0);
  vec3 at = cell + 0.5 + (vec3(starHash(cell + 1.7), starHash(cell + 3.1), starHash(cell + 5.3)) - 0.5) * 0.5;
  float d = length(q - at);
  float b = (h - 0.975) / 0.025;
  float glow = smoothstep(0.55, 0.0, d) * (0.35 + 0.65 * b * b);
  vec3 tint = mix(vec3(0.75, 0.85, 1.0), vec3(1.0, 0.92, 0.80), starHash(cell + 7.7));
  return tint * glow * 1.6;
}
void main() {
  vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
  float y = dir.y;
  vec3 c = y > 0.0 ? mix(uHorizon, uTop, pow(y, 0.6)) : mix(uHorizon, uBottom, pow(-y, 0.4));
  if (uStars > 0.0 && y > 0.0) c += starField(dir) * uStars * smoothstep(0.02, 0.25, y);
  float s = max(dot(dir, uSunDir), 0.0);
  c += uSunColor * (pow(s, 900.0) * 3.0 + pow(s, 12.0) * 0.12);
  c = mix(c, uFogColor, uSkyFog * (1.0 - smoothstep(0.0, 0.45, y)));
  c = mix(c, uFogColor, uSkyHaze * 0.85);
  oColor = vec4(toDisplay(c), 1.0);
}
)";

// There is no model matrix: positions must already be in world space, which is also why aPos can
// go straight on as vWorld for the fog distance. Colours pass through in display space;
// kBasicFragment turns them into linear light after the texture is multiplied in.
inline const char* kBasicVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProj;
out vec4 vColor;
out vec2 vUv;
out vec3 vWorld;
void main() {
  vColor = aColor;
  vUv = aUv;
  vWorld = aPos;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// The shape is cut out of the alpha, with the uvs stretched to -1..1, so a shaped quad needs uvs
// from 0 to 1. Halfway to the edge a disc keeps 1 - 0.25 = 0.75. The star is bright along the
// axes, where x × y is 0; at (0.5, 0.5) its rays are gone and 0.29 × 0.35 = 0.10 is left. Shapes 0
// and 3 keep the alpha as it is. The discard keeps invisible pixels from writing depth. Additive
// colour fades to black in fog, because adding the fog colour would brighten what lies behind.
inline const char* kBasicFragment = "#version 330 core\n" VI_GLSL_COMMON R"(
in vec4 vColor;
in vec2 vUv;
in vec3 vWorld;
out vec4 oColor;
uniform int uShape;   // 0 solid, 1 soft disc, 2 streak, 3 square, 4 star
uniform vec3 uTint;   // linear light multiplier
uniform int uAdditive;
uniform int uHasTex;
uniform sampler2D uTex;
void main() {
  vec4 c = vColor;
  if (uHasTex != 0) c *= texture(uTex, vUv);
  vec2 p = vUv * 2.0 - 1.0;
  if (uShape == 1) {
    c.a *= clamp(1.0 - dot(p, p), 0.0, 1.0);
  } else if (uShape == 2) {
    c.a *= clamp(1.0 - abs(p.x), 0.0, 1.0) * clamp(1.0 - p.y * p.y, 0.0, 1.0);
  } else if (uShape == 4) {
    float r = length(p);
    float rays = max(1.0 - abs(p.x * p.y) * 40.0, 0.0);
    c.a *= clamp(1.0 - r, 0.0, 1.0) * (0.35 + rays * 0.65);
  }
  if (c.a <= 0.002) discard;
  vec3 col = toLinear(c.rgb) * uTint;
  float f = fogFactor(length(vWorld - uCamPos));
  if (uAdditive != 0) {
    oColor = vec4(toDisplay(col * f), c.a);
  } else {
    oColor = vec4(toDisplay(mix(uFogColor, col, f)), c.a);
  }
}
)";

// Line ribbons: a ribbon's colour changes slowly along it, so its tint, fog and display colour are worked
// out per vertex, and a pixel only writes what it is given (no discard: hidden pixels are never shaded).
inline const char* kRibbonVertex = "#version 330 core\n" VI_GLSL_COMMON R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uTint;  // linear light multiplier
out vec4 vColor;
void main() {
  float f = fogFactor(length(aPos - uCamPos));
  vColor = vec4(toDisplay(mix(uFogColor, toLinear(aColor.rgb) * uTint, f)), aColor.a);
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// The colour arrives from kRibbonVertex already fogged and in display space, so a toDisplay here
// would apply the curve twice.
inline const char* kRibbonFragment = R"(#version 330 core
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)";

// The same three-vertex triangle as in kSkyVertex, but at depth 0 and with uvs: the corners are
// (0, 0), (2, 0) and (0, 2), so the visible part runs exactly from 0 to 1. The uv origin is at the
// bottom left like GL's own, so a rendered picture is copied without being turned over.
inline const char* kBlitVertex = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Copies the texels without any colour conversion, which suits pictures drawn by the shaders
// above, as these already write display values. It fits both kBlitVertex and kRectBlitVertex,
// since each hands over vUv. A sampler2D cannot read a multisampled texture, so such a picture has
// to be resolved first.
inline const char* kBlitFragment = R"(#version 330 core
in vec2 vUv;
out vec4 oColor;
uniform sampler2D uTex;
void main() { oColor = texture(uTex, vUv); }
)";

// A rectangle of a full-screen picture (uRect in 0..1, GL's bottom-left origin), drawn as a strip of 4.
inline const char* kRectBlitVertex = R"(#version 330 core
uniform vec4 uRect;
out vec2 vUv;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
  vec2 p = mix(uRect.xy, uRect.zw, corner);
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Flat positions in whatever units uProj maps to the screen. Every vertex has z = 0, so what
// overlaps is settled by the order of drawing, not by depth.
inline const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";

// Always samples, so plain coloured shapes need a white texture bound; with none, GL returns black
// and the colour is lost. Tint and texel are multiplied as display values, without a step through
// linear light. Textures made by SceneRenderer::Texture have their rows turned over, so v = 0 is
// the bottom of the sprite.
inline const char* kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
uniform sampler2D uTex;
void main() { oColor = vColor * texture(uTex, vUv); }
)";

}  // namespace engine::desktop::shaders
