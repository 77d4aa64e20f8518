// output: color
// Shading: ambient + sum over lights of (diffuse * max(0, n.l) + specular * N_s * max(0, n.h)^s), each
// term the sum of its constant, texture and vertex-colour parts; back faces take the back terms and the
// flipped normal; alpha times the opacity. Buffers: "PhongMaterial" (nine colours per face, the back face
// from entry 9, shininess and specular normalisation in entry 18, material lights from entry 19),
// "Mesh" (opacity) and "RenderQueue" (viewing direction, then the global lights).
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
#ifdef USE_CIRCLES
varying vec2 circleCoordinate;
#endif

uniform vec4 PhongMaterial_ps_r0[19];
uniform vec4 PhongMaterial_ps_r19;
uniform vec4 PhongMaterial_ps_r20;
uniform vec4 PhongMaterial_ps_r21;
uniform vec4 PhongMaterial_ps_r22;
uniform vec4 PhongMaterial_ps_r23;
uniform vec4 PhongMaterial_ps_r24;
uniform vec4 PhongMaterial_ps_r25;
uniform vec4 PhongMaterial_ps_r26;
uniform vec4 Mesh_ps_r0;
uniform vec4 RenderQueue_ps_r0;
uniform vec4 RenderQueue_ps_r1;
uniform vec4 RenderQueue_ps_r2;
uniform vec4 RenderQueue_ps_r3;
uniform vec4 RenderQueue_ps_r4;
uniform vec4 RenderQueue_ps_r5;
uniform vec4 RenderQueue_ps_r6;
uniform vec4 RenderQueue_ps_r7;
uniform vec4 RenderQueue_ps_r8;
#if defined(USE_FRONT_AMBIENT_TEXTURE) || defined(USE_FRONT_DIFFUSE_TEXTURE) || defined(USE_FRONT_SPECULAR_TEXTURE)
uniform sampler2D FrontTexture_ps;
#endif
#if defined(USE_BACK_AMBIENT_TEXTURE) || defined(USE_BACK_DIFFUSE_TEXTURE) || defined(USE_BACK_SPECULAR_TEXTURE)
uniform sampler2D BackTexture_ps;
#endif

bool Clipped()
{
    return any(lessThan(clipA, vec4(0.0))) || any(lessThan(clipB, vec4(0.0))) ||
           any(lessThan(globalClipA, vec4(0.0))) || any(lessThan(globalClipB, vec4(0.0)));
}

vec4 FrontAmbient()
{
    vec4 c = vec4(0.0);
#ifdef USE_FRONT_AMBIENT_CONSTANT
    c += PhongMaterial_ps_r0[0];
#endif
#ifdef USE_FRONT_AMBIENT_TEXTURE
    c += PhongMaterial_ps_r0[1] * texture2D(FrontTexture_ps, textureCoordinate);
#endif
#ifdef USE_FRONT_AMBIENT_VERTEX_COLOR
    c += PhongMaterial_ps_r0[2] * vertexColor;
#endif
    return c;
}

vec4 FrontDiffuse()
{
    vec4 c = vec4(0.0);
#ifdef USE_FRONT_DIFFUSE_CONSTANT
    c += PhongMaterial_ps_r0[3];
#endif
#ifdef USE_FRONT_DIFFUSE_TEXTURE
    c += PhongMaterial_ps_r0[4] * texture2D(FrontTexture_ps, textureCoordinate);
#endif
#ifdef USE_FRONT_DIFFUSE_VERTEX_COLOR
    c += PhongMaterial_ps_r0[5] * vertexColor;
#endif
    return c;
}

vec4 FrontSpecular()
{
    vec4 c = vec4(0.0);
#ifdef USE_FRONT_SPECULAR_CONSTANT
    c += PhongMaterial_ps_r0[6];
#endif
#ifdef USE_FRONT_SPECULAR_TEXTURE
    c += PhongMaterial_ps_r0[7] * texture2D(FrontTexture_ps, textureCoordinate);
#endif
#ifdef USE_FRONT_SPECULAR_VERTEX_COLOR
    c += PhongMaterial_ps_r0[8] * vertexColor;
#endif
    return c;
}

vec4 BackAmbient()
{
    vec4 c = vec4(0.0);
#ifdef USE_BACK_AMBIENT_CONSTANT
    c += PhongMaterial_ps_r0[9];
#endif
#ifdef USE_BACK_AMBIENT_TEXTURE
    c += PhongMaterial_ps_r0[10] * texture2D(BackTexture_ps, textureCoordinate);
#endif
#ifdef USE_BACK_AMBIENT_VERTEX_COLOR
    c += PhongMaterial_ps_r0[11] * vertexColor;
#endif
    return c;
}

vec4 BackDiffuse()
{
    vec4 c = vec4(0.0);
#ifdef USE_BACK_DIFFUSE_CONSTANT
    c += PhongMaterial_ps_r0[12];
#endif
#ifdef USE_BACK_DIFFUSE_TEXTURE
    c += PhongMaterial_ps_r0[13] * texture2D(BackTexture_ps, textureCoordinate);
#endif
#ifdef USE_BACK_DIFFUSE_VERTEX_COLOR
    c += PhongMaterial_ps_r0[14] * vertexColor;
#endif
    return c;
}

vec4 BackSpecular()
{
    vec4 c = vec4(0.0);
#ifdef USE_BACK_SPECULAR_CONSTANT
    c += PhongMaterial_ps_r0[15];
#endif
#ifdef USE_BACK_SPECULAR_TEXTURE
    c += PhongMaterial_ps_r0[16] * texture2D(BackTexture_ps, textureCoordinate);
#endif
#ifdef USE_BACK_SPECULAR_VERTEX_COLOR
    c += PhongMaterial_ps_r0[17] * vertexColor;
#endif
    return c;
}

#ifdef HAS_LIGHTS
// A light's direction is the way its light travels; l points back towards the light.
void AddLight(vec4 color, vec3 direction, vec3 n, vec4 diffuse, vec4 specular, float shininess, float normalization,
              inout vec4 lit)
{
    vec3 l = -normalize(direction);
    vec3 h = normalize(l - normalize(RenderQueue_ps_r0.xyz));
    lit += color * (diffuse * max(0.0, dot(n, l)) + specular * normalization * pow(max(0.0, dot(n, h)), shininess));
}
#endif

vec4 Shade()
{
    vec4 ambient, diffuse, specular;
    float shininess, normalization;
    vec3 n = vec3(0.0, 0.0, 1.0);
#ifdef HAS_NORMALS
    n = normalize(worldNormal);
#endif
    if (gl_FrontFacing)
    {
        ambient = FrontAmbient();
        diffuse = FrontDiffuse();
        specular = FrontSpecular();
        shininess = PhongMaterial_ps_r0[18].x;
        normalization = PhongMaterial_ps_r0[18].y;
    }
    else
    {
        ambient = BackAmbient();
        diffuse = BackDiffuse();
        specular = BackSpecular();
        shininess = PhongMaterial_ps_r0[18].z;
        normalization = PhongMaterial_ps_r0[18].w;
        n = -n;
    }
    vec4 lit = ambient;
#ifdef USE_DIRECTIONAL_LIGHT0
    AddLight(PhongMaterial_ps_r19, PhongMaterial_ps_r20.xyz, n, diffuse, specular, shininess, normalization, lit);
#endif
#ifdef USE_DIRECTIONAL_LIGHT1
    AddLight(PhongMaterial_ps_r21, PhongMaterial_ps_r22.xyz, n, diffuse, specular, shininess, normalization, lit);
#endif
#ifdef USE_DIRECTIONAL_LIGHT2
    AddLight(PhongMaterial_ps_r23, PhongMaterial_ps_r24.xyz, n, diffuse, specular, shininess, normalization, lit);
#endif
#ifdef USE_DIRECTIONAL_LIGHT3
    AddLight(PhongMaterial_ps_r25, PhongMaterial_ps_r26.xyz, n, diffuse, specular, shininess, normalization, lit);
#endif
#ifdef USE_GLOBAL_DIRECTIONAL_LIGHT0
    AddLight(RenderQueue_ps_r1, RenderQueue_ps_r2.xyz, n, diffuse, specular, shininess, normalization, lit);
#endif
#ifdef USE_GLOBAL_DIRECTIONAL_LIGHT1
    AddLight(RenderQueue_ps_r3, RenderQueue_ps_r4.xyz, n, diffuse, specular, shininess, normalization, lit);
#endif
#ifdef USE_GLOBAL_DIRECTIONAL_LIGHT2
    AddLight(RenderQueue_ps_r5, RenderQueue_ps_r6.xyz, n, diffuse, specular, shininess, normalization, lit);
#endif
#ifdef USE_GLOBAL_DIRECTIONAL_LIGHT3
    AddLight(RenderQueue_ps_r7, RenderQueue_ps_r8.xyz, n, diffuse, specular, shininess, normalization, lit);
#endif
    lit.a = clamp(ambient.a + diffuse.a, 0.0, 1.0);
#ifndef FULLSCREEN_QUAD
    lit.a *= Mesh_ps_r0.x;
#endif
    return lit;
}

void main()
{
    if (Clipped())
        discard;
#ifdef USE_CIRCLES
    if (dot(circleCoordinate, circleCoordinate) > 1.0)
        discard;
#endif
    gl_FragData[0] = Shade();
}
