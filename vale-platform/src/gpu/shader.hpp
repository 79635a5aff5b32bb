#pragma once
// The present shader. The picture it gives is pinned to the WebGPU shader
// "shader.wgsl" that the game's presentation was designed around: no WebGPU
// implementation is packaged for this platform, so the same shader is written
// here in GLSL 3.30 for OpenGL, keeping its names (`View` with `placement`,
// `dest` and `border`; `indices`; `palette`; `vs_main` and `fs_main` as the
// two stages). Everything is integer arithmetic and exact texel loads, so the
// result is the same bit for bit on every driver.

namespace vale_platform {

// One triangle covering the whole target: vertex i gets the corner
// ((i << 1) & 2, i & 2), placed at corner × 2 − 1.
inline constexpr const char* PRESENT_VERTEX_SHADER = R"glsl(#version 330 core
// vs_main
void main() {
    int i = gl_VertexID;
    vec2 corner = vec2(float((i << 1) & 2), float(i & 2));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)glsl";

// Each target pixel (counted from the top-left corner, as the window is) is
// looked up through the placement, the index texture and the palette; outside
// the picture it shows the border colour.
inline constexpr const char* PRESENT_FRAGMENT_SHADER = R"glsl(#version 330 core
// fs_main
layout(origin_upper_left) in vec4 gl_FragCoord;

layout(std140) uniform View {
    ivec4 placement;  // x, y, fb_width, fb_height
    ivec4 dest;       // dest_width, dest_height, 0, 0
    vec4 border;
} view;

uniform usampler2D indices;
uniform sampler2D palette;

out vec4 colour;

void main() {
    ivec2 p = ivec2(floor(gl_FragCoord.xy));
    ivec2 rel = p - view.placement.xy;
    ivec2 dest = view.dest.xy;
    if (dest.x <= 0 || dest.y <= 0 || rel.x < 0 || rel.y < 0 || rel.x >= dest.x || rel.y >= dest.y) {
        colour = view.border;
        return;
    }
    uvec2 fb = uvec2(view.placement.zw);
    uvec2 src = (uvec2(rel) * fb) / uvec2(dest);
    if (src.x >= fb.x || src.y >= fb.y) {
        colour = view.border;
        return;
    }
    uint index = texelFetch(indices, ivec2(src), 0).r;
    colour = vec4(texelFetch(palette, ivec2(int(index), 0), 0).rgb, 1.0);
}
)glsl";

}  // namespace vale_platform
