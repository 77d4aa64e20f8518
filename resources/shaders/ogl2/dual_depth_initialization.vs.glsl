// Geometry vertex stage: positions, normals, texture coordinates and colours into world space and clip space.
// Buffers: "Mesh" (world, world-view-projection and normal matrices, eight object clip planes) and
// "RenderQueue" (target and viewport sizes, eight global clip planes). Planes are in world space and keep
// n.p + d >= 0. "USE_WIDE_LINES" widens a segment by "LineWidth" pixels across its screen direction towards
// position 1; "USE_CIRCLES" moves a point to the corner its last colour codes, with a round outline;
// "FULLSCREEN_QUAD" lays the unit square over the viewport, its texture coordinates spanning the picture.
// What the flags need from the vertices.
#if defined(USE_FRONT_DIFFUSE_CONSTANT) || defined(USE_FRONT_DIFFUSE_TEXTURE) || defined(USE_FRONT_DIFFUSE_VERTEX_COLOR) || defined(USE_FRONT_SPECULAR_CONSTANT) || defined(USE_FRONT_SPECULAR_TEXTURE) || defined(USE_FRONT_SPECULAR_VERTEX_COLOR) || defined(USE_BACK_DIFFUSE_CONSTANT) || defined(USE_BACK_DIFFUSE_TEXTURE) || defined(USE_BACK_DIFFUSE_VERTEX_COLOR) || defined(USE_BACK_SPECULAR_CONSTANT) || defined(USE_BACK_SPECULAR_TEXTURE) || defined(USE_BACK_SPECULAR_VERTEX_COLOR)
#define HAS_NORMALS
#endif
#if defined(USE_FRONT_AMBIENT_TEXTURE) || defined(USE_FRONT_DIFFUSE_TEXTURE) || defined(USE_FRONT_SPECULAR_TEXTURE) || defined(USE_BACK_AMBIENT_TEXTURE) || defined(USE_BACK_DIFFUSE_TEXTURE) || defined(USE_BACK_SPECULAR_TEXTURE)
#define HAS_TEXTURE_COORDINATES
#endif
#if defined(USE_FRONT_AMBIENT_VERTEX_COLOR) || defined(USE_FRONT_DIFFUSE_VERTEX_COLOR) || defined(USE_FRONT_SPECULAR_VERTEX_COLOR) || defined(USE_BACK_AMBIENT_VERTEX_COLOR) || defined(USE_BACK_DIFFUSE_VERTEX_COLOR) || defined(USE_BACK_SPECULAR_VERTEX_COLOR)
#define HAS_COLORS
#endif
#if defined(USE_DIRECTIONAL_LIGHT0) || defined(USE_DIRECTIONAL_LIGHT1) || defined(USE_DIRECTIONAL_LIGHT2) || defined(USE_DIRECTIONAL_LIGHT3) || defined(USE_GLOBAL_DIRECTIONAL_LIGHT0) || defined(USE_GLOBAL_DIRECTIONAL_LIGHT1) || defined(USE_GLOBAL_DIRECTIONAL_LIGHT2) || defined(USE_GLOBAL_DIRECTIONAL_LIGHT3)
#define HAS_LIGHTS
#endif
attribute vec3 position0;
#ifdef USE_WIDE_LINES
attribute vec3 position1;
#endif
#ifdef USE_CIRCLES
// The corner code follows the vertex colour when the vertices carry one.
#if defined(HAS_COLORS) && !defined(FULLSCREEN_QUAD)
attribute vec4 color1;
#define CORNER_CODE color1
#else
attribute vec4 color0;
#define CORNER_CODE color0
#endif
varying vec2 circleCoordinate;
#endif
// The full-viewport quad carries positions only: its normal faces the viewer and its colour is white.
#if defined(HAS_NORMALS) && !defined(FULLSCREEN_QUAD)
attribute vec3 normal0;
#endif
#if defined(HAS_TEXTURE_COORDINATES) && !defined(FULLSCREEN_QUAD)
attribute vec2 texCoord0;
#endif
#if defined(HAS_COLORS) && !defined(FULLSCREEN_QUAD)
attribute vec4 color0;
#endif
#ifdef HAS_NORMALS
varying vec3 worldNormal;
#endif
#ifdef HAS_TEXTURE_COORDINATES
varying vec2 textureCoordinate;
#endif
#ifdef HAS_COLORS
varying vec4 vertexColor;
#endif
// Signed distances to the object planes 0-7 and the global planes 0-7; 1.0 where a plane is off.
varying vec4 clipA;
varying vec4 clipB;
varying vec4 globalClipA;
varying vec4 globalClipB;
varying vec4 clipPosition;

uniform mat4 Mesh_vs_r0;
uniform mat4 Mesh_vs_r4;
uniform mat4 Mesh_vs_r8;
uniform vec4 Mesh_vs_r12;
uniform vec4 Mesh_vs_r13;
uniform vec4 Mesh_vs_r14;
uniform vec4 Mesh_vs_r15;
uniform vec4 Mesh_vs_r16;
uniform vec4 Mesh_vs_r17;
uniform vec4 Mesh_vs_r18;
uniform vec4 Mesh_vs_r19;
uniform vec4 RenderQueue_vs_r0;
uniform vec4 LineWidth_vs_r0;
uniform vec4 RenderQueue_vs_r2;
uniform vec4 RenderQueue_vs_r3;
uniform vec4 RenderQueue_vs_r4;
uniform vec4 RenderQueue_vs_r5;
uniform vec4 RenderQueue_vs_r6;
uniform vec4 RenderQueue_vs_r7;
uniform vec4 RenderQueue_vs_r8;
uniform vec4 RenderQueue_vs_r9;

void main()
{
    vec4 homogeneous = Mesh_vs_r0 * vec4(position0, 1.0);
    vec3 world = homogeneous.xyz / homogeneous.w;
    gl_Position = Mesh_vs_r4 * vec4(position0, 1.0);
#if defined(USE_WIDE_LINES) || defined(USE_CIRCLES)
    // Half the width in clip units: pixels over half the viewport's pixels, times w.
    vec2 halfWidth = 0.5 * LineWidth_vs_r0.x * 2.0 / max(RenderQueue_vs_r0.zw, vec2(1.0)) * gl_Position.w;
#endif
#ifdef USE_WIDE_LINES
    vec4 second = Mesh_vs_r4 * vec4(position1, 1.0);
    vec2 along = (second.xy / second.w - gl_Position.xy / gl_Position.w) * RenderQueue_vs_r0.zw;
    if (dot(along, along) > 0.0)
        gl_Position.xy += normalize(vec2(-along.y, along.x)) * halfWidth;
#endif
#ifdef USE_CIRCLES
    circleCoordinate = sign(vec2(CORNER_CODE.r - CORNER_CODE.g, CORNER_CODE.b - CORNER_CODE.a));
    gl_Position.xy += circleCoordinate * halfWidth;
#endif
#ifdef FULLSCREEN_QUAD
    gl_Position = vec4(position0.xy, 0.0, 1.0);
#endif
    clipA = vec4(1.0);
    clipB = vec4(1.0);
    globalClipA = vec4(1.0);
    globalClipB = vec4(1.0);
#ifdef USE_CLIPPLANE0
    clipA.x = dot(Mesh_vs_r12.xyz, world) + Mesh_vs_r12.w;
#endif
#ifdef USE_CLIPPLANE1
    clipA.y = dot(Mesh_vs_r13.xyz, world) + Mesh_vs_r13.w;
#endif
#ifdef USE_CLIPPLANE2
    clipA.z = dot(Mesh_vs_r14.xyz, world) + Mesh_vs_r14.w;
#endif
#ifdef USE_CLIPPLANE3
    clipA.w = dot(Mesh_vs_r15.xyz, world) + Mesh_vs_r15.w;
#endif
#ifdef USE_CLIPPLANE4
    clipB.x = dot(Mesh_vs_r16.xyz, world) + Mesh_vs_r16.w;
#endif
#ifdef USE_CLIPPLANE5
    clipB.y = dot(Mesh_vs_r17.xyz, world) + Mesh_vs_r17.w;
#endif
#ifdef USE_CLIPPLANE6
    clipB.z = dot(Mesh_vs_r18.xyz, world) + Mesh_vs_r18.w;
#endif
#ifdef USE_CLIPPLANE7
    clipB.w = dot(Mesh_vs_r19.xyz, world) + Mesh_vs_r19.w;
#endif
#ifdef USE_GLOBAL_CLIPPLANE0
    globalClipA.x = dot(RenderQueue_vs_r2.xyz, world) + RenderQueue_vs_r2.w;
#endif
#ifdef USE_GLOBAL_CLIPPLANE1
    globalClipA.y = dot(RenderQueue_vs_r3.xyz, world) + RenderQueue_vs_r3.w;
#endif
#ifdef USE_GLOBAL_CLIPPLANE2
    globalClipA.z = dot(RenderQueue_vs_r4.xyz, world) + RenderQueue_vs_r4.w;
#endif
#ifdef USE_GLOBAL_CLIPPLANE3
    globalClipA.w = dot(RenderQueue_vs_r5.xyz, world) + RenderQueue_vs_r5.w;
#endif
#ifdef USE_GLOBAL_CLIPPLANE4
    globalClipB.x = dot(RenderQueue_vs_r6.xyz, world) + RenderQueue_vs_r6.w;
#endif
#ifdef USE_GLOBAL_CLIPPLANE5
    globalClipB.y = dot(RenderQueue_vs_r7.xyz, world) + RenderQueue_vs_r7.w;
#endif
#ifdef USE_GLOBAL_CLIPPLANE6
    globalClipB.z = dot(RenderQueue_vs_r8.xyz, world) + RenderQueue_vs_r8.w;
#endif
#ifdef USE_GLOBAL_CLIPPLANE7
    globalClipB.w = dot(RenderQueue_vs_r9.xyz, world) + RenderQueue_vs_r9.w;
#endif
#ifdef FULLSCREEN_QUAD
#ifdef HAS_NORMALS
    worldNormal = vec3(0.0, 0.0, 1.0);
#endif
#ifdef HAS_TEXTURE_COORDINATES
    textureCoordinate = position0.xy * 0.5 + 0.5;
#endif
#ifdef HAS_COLORS
    vertexColor = vec4(1.0);
#endif
#else
#ifdef HAS_NORMALS
    worldNormal = (Mesh_vs_r8 * vec4(normal0, 0.0)).xyz;
#endif
#ifdef HAS_TEXTURE_COORDINATES
    textureCoordinate = texCoord0;
#endif
#ifdef HAS_COLORS
    vertexColor = color0;
#endif
#endif
    clipPosition = gl_Position;
}
