#pragma once
// GLSL ES 3.00 sources of every program the renderer uses.
namespace engine::gfx::shaders {

// Instanced meshes: per-vertex position, normal and uv; per-instance model matrix and colour.
// Models add a vertex colour and, when skinned, up to four joints and weights per vertex into a
// palette of 64 joint matrices (model space).
inline constexpr const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 aColor;
layout(location = 9) in vec4 aJoints;
layout(location = 10) in vec4 aWeights;
uniform int uSkinned;
layout(std140) uniform Joints {
    mat4 uJoints[64];
};
uniform mat4 uViewProj;
uniform vec2 uViewport;
uniform float uOutlinePx;  // > 0: push the surface out by this many pixels (outline hull)
uniform mat4 uLightViewProj;
uniform int uVary;  // 1: each instance a little lighter or darker, warmer or cooler
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
out vec2 vUv;
out vec4 vShadow;
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vec3 pos = aPos;
    vec3 normal = aNormal;
    if (uSkinned != 0) {
        mat4 skin = uJoints[int(aJoints.x)] * aWeights.x + uJoints[int(aJoints.y)] * aWeights.y +
                    uJoints[int(aJoints.z)] * aWeights.z + uJoints[int(aJoints.w)] * aWeights.w;
        pos = (skin * vec4(aPos, 1.0)).xyz;
        normal = mat3(skin) * aNormal;
    }
    vec4 world = m * vec4(pos, 1.0);
    // The inverse transpose of a rotation and scale, without the inverse.
    vec3 s2 = vec3(dot(iM0.xyz, iM0.xyz), dot(iM1.xyz, iM1.xyz), dot(iM2.xyz, iM2.xyz));
    vec3 n = normalize(mat3(m) * (normal / max(s2, vec3(1e-8))));
    vec4 clip = uViewProj * world;
    if (uOutlinePx > 0.0) {
        // Push along the direction from the mesh centre, so hard edges stay closed.
        vec3 away = world.xyz - iM3.xyz;
        vec4 far = uViewProj * vec4(world.xyz + normalize(away + n * 1e-3) * 0.1, 1.0);
        vec2 dir = (far.xy / far.w - clip.xy / clip.w) * uViewport;
        if (dot(dir, dir) > 1e-10) clip.xy += normalize(dir) / uViewport * 2.0 * uOutlinePx * clip.w;
    }
    gl_Position = clip;
    vShadow = uLightViewProj * vec4(world.xyz + n * 0.03, 1.0);
    vNormal = n;
    vWorld = world.xyz;
    vColor = iColor * aColor;
    if (uVary != 0) {
        float h = fract(sin(float(gl_InstanceID) * 12.9898) * 43758.5453);
        float k = fract(h * 7.31);
        vColor.rgb *= vec3(0.93 + 0.1 * h) * vec3(1.0 + 0.04 * (k - 0.5), 1.0, 1.0 - 0.04 * (k - 0.5));
    }
    vUv = aUv;
}
)";

inline constexpr const char* kMeshFragment = R"(#version 300 es
precision highp float;
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
in vec2 vUv;
in vec4 vShadow;
uniform sampler2D uTex;
uniform highp sampler2DShadow uShadowMap;
uniform int uShadows;
uniform int uLit;            // 0: flat colour (sprites, particles, outlines)
uniform int uPremultiply;    // output colour times alpha
uniform vec3 uLightDir;      // direction the light travels
uniform vec3 uSunColor;
uniform vec3 uSkyLight;
uniform vec3 uGroundLight;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFog;           // start distance, density
uniform int uEdges;          // darken the borders of each face (boxes)
out vec4 fragColor;

// 1 in the light, 0 in full shadow; a few taps soften the edge.
float sunlight() {
    if (uShadows == 0) return 1.0;
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    vec2 t = vec2(1.0 / float(textureSize(uShadowMap, 0).x));
    float s = 0.0;
    s += texture(uShadowMap, vec3(p.xy + vec2(-0.7, -0.7) * t, p.z - 0.0008));
    s += texture(uShadowMap, vec3(p.xy + vec2(0.7, -0.7) * t, p.z - 0.0008));
    s += texture(uShadowMap, vec3(p.xy + vec2(-0.7, 0.7) * t, p.z - 0.0008));
    s += texture(uShadowMap, vec3(p.xy + vec2(0.7, 0.7) * t, p.z - 0.0008));
    return s * 0.25;
}

void main() {
    vec4 c = vColor * texture(uTex, vUv);
    if (uEdges != 0) {
        vec2 e = min(vUv, 1.0 - vUv) / max(fwidth(vUv), vec2(1e-5));
        c.rgb *= 1.0 - 0.28 * (1.0 - smoothstep(0.6, 2.2, min(e.x, e.y)));
    }
    if (uLit != 0) {
        vec3 n = normalize(vNormal);
        vec3 toEye = normalize(uCameraPos - vWorld);
        if (dot(n, toEye) < -0.2) n = -n;  // flat quads and planes lit from either side
        float sun = sunlight();
        float diffuse = max(dot(n, -uLightDir), 0.0) * sun;
        vec3 ambient = mix(uGroundLight, uSkyLight, n.y * 0.5 + 0.5);
        vec3 lit = c.rgb * (ambient + uSunColor * diffuse);
        vec3 h = normalize(toEye - uLightDir);
        lit += uSunColor * (0.36 * sun) * pow(max(dot(n, h), 0.0), 40.0);
        lit += vec3(0.10) * pow(1.0 - max(dot(n, toEye), 0.0), 3.0);
        c.rgb = lit;
    }
    float d = length(vWorld - uCameraPos);
    float fog = 1.0 - exp(-max(d - uFog.x, 0.0) * uFog.y);
    c.rgb = mix(c.rgb, uFogColor, clamp(fog, 0.0, 1.0));
    if (uPremultiply != 0) c.rgb *= c.a;
    fragColor = c;
}
)";

// The depth of opaque meshes as the sun sees them (the vertex stage is kMeshVertex).
inline constexpr const char* kShadowFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// Background: a full-screen triangle; the sky's colour goes by how high each pixel looks, from the
// horizon's haze up to the sky overhead.
inline constexpr const char* kSkyVertex = R"(#version 300 es
const vec2 corners[3] = vec2[3](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
out vec2 vNdc;
void main() {
    vNdc = corners[gl_VertexID];
    gl_Position = vec4(vNdc, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(#version 300 es
precision highp float;
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec3 uHorizon;
uniform vec3 uOverhead;
out vec4 fragColor;
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPos);
    fragColor = vec4(mix(uHorizon, uOverhead, smoothstep(0.0, 0.6, dir.y)), 1.0);
}
)";

// Text and screen shapes share one program: shape 0 samples the glyph atlas (with an outline
// grown from the glyph), the others are drawn from distance functions in the quad.
inline constexpr const char* kFlatVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;   // kind, half width, half height, corner radius
layout(location = 4) in vec4 aExtra;   // text: distance range, outline strength, outline width
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec4 vShape;
out vec4 vExtra;
void main() {
    gl_Position = uViewProj * vec4(aPos, 1.0);
    vUv = aUv;
    vColor = aColor;
    vShape = aShape;
    vExtra = aExtra;
}
)";

inline constexpr const char* kFlatFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec4 vShape;
in vec4 vExtra;
uniform sampler2D uAtlas;
out vec4 fragColor;

float boxDistance(vec2 p, vec2 half_, float r) {
    vec2 q = abs(p) - half_ + vec2(r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

// Glyphs are distance fields: 0.5 on the outline, growing inwards; vExtra.x baked pixels of
// distance span the field from 0.5 to 0 or 1.
vec4 text() {
    float dist = (texture(uAtlas, vUv).r * 255.0 - 128.0) * vExtra.x / 127.0;
    float aa = max(fwidth(dist) * 0.7, 1e-3);
    float fill = smoothstep(-aa, aa, dist);
    if (vExtra.y <= 0.0) return vec4(vColor.rgb, vColor.a * fill);
    float line = smoothstep(-aa, aa, dist + vExtra.z);
    float alpha = max(fill, line * vExtra.y);
    vec3 rgb = mix(vColor.rgb * 0.22, vColor.rgb, fill / max(alpha, 1e-4));
    return vec4(rgb, vColor.a * alpha);
}

void main() {
    int kind = int(vShape.x + 0.5);
    vec2 half_ = vShape.yz;
    vec2 p = vUv;  // shapes: position in pixels from the centre, y up
    if (kind == 0) { fragColor = text(); return; }
    float aa = 1.0;
    float d;
    vec4 c = vColor;
    if (kind == 1) {                       // plain rectangle
        fragColor = c;
        return;
    } else if (kind == 2) {                // rounded rectangle, lighter at the top
        d = boxDistance(p, half_, min(vShape.w, min(half_.x, half_.y)));
        c.rgb *= 1.0 + 0.10 * clamp(p.y / max(half_.y, 1.0), -1.0, 1.0);
    } else if (kind == 3) {                // ellipse
        d = (length(p / max(half_, vec2(1.0))) - 1.0) * min(half_.x, half_.y);
    } else if (kind == 4) {                // ring
        float r = min(half_.x, half_.y);
        d = abs(length(p) - r * 0.8) - r * 0.12;
    } else if (kind == 5) {                // crosshair: ring, four ticks and a dot
        float r = min(half_.x, half_.y);
        float ring = abs(length(p) - r * 0.62) - r * 0.07;
        vec2 q = abs(p);
        float tickH = max(q.y - r * 0.07, abs(q.x - r * 0.82) - r * 0.18);
        float tickV = max(q.x - r * 0.07, abs(q.y - r * 0.82) - r * 0.18);
        float dot_ = length(p) - r * 0.09;
        d = min(min(ring, dot_), min(tickH, tickV));
    } else if (kind == 6) {                // arrow pointing up: a head on a stem
        vec2 q = vec2(abs(p.x), p.y) / max(half_, vec2(1.0));
        float head = max((q.y - 1.0 + 0.8 * q.x) * 0.78, 0.2 - q.y);
        float stem = max(q.x - 0.28, max(q.y - 0.25, -1.0 - q.y));
        d = min(head, stem) * min(half_.x, half_.y);
    } else {                               // 7: soft round glow (the touch marker)
        float r = length(p / max(half_, vec2(1.0)));
        fragColor = vec4(c.rgb, c.a * smoothstep(1.0, 0.55, r));
        return;
    }
    float alpha = clamp(0.5 - d / aa, 0.0, 1.0);
    fragColor = vec4(c.rgb, c.a * alpha);
}
)";

}  // namespace engine::gfx::shaders
