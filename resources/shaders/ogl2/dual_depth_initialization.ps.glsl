// output: dual_depth
// First layer of the dual depth peel: (-depth, depth), kept by maximum blending, gives the nearest and the
// farthest transparent depth.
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

bool Clipped()
{
    return any(lessThan(clipA, vec4(0.0))) || any(lessThan(clipB, vec4(0.0))) ||
           any(lessThan(globalClipA, vec4(0.0))) || any(lessThan(globalClipB, vec4(0.0)));
}

void main()
{
    if (Clipped())
        discard;
#ifdef USE_CIRCLES
    if (dot(circleCoordinate, circleCoordinate) > 1.0)
        discard;
#endif
    gl_FragData[0] = vec4(-gl_FragCoord.z, gl_FragCoord.z, 0.0, 0.0);
}
