// The numeric codes of the graphics device, with their published Direct3D 9
// values: ".mfx" material files set render and texture-stage states by number,
// and the result check compares result codes, so the numbers must not change.
// Naming: a Direct3D name D3DXXX_NAME is D9XXX_NAME here (D3DRS_ZENABLE is
// D9RS_ZENABLE, D3DERR_DEVICELOST is D9ERR_DEVICELOST), D3DX is D9X.
#pragma once
#include <cstdint>

typedef int32_t D9Result; // an HRESULT: negative is a failure
typedef uint32_t D9Color; // 0xAARRGGBB; in memory the bytes are B, G, R, A

#define D9COLOR_ARGB(a, r, g, b)                                                                   \
    ((D9Color)((((uint32_t)(a)&0xFF) << 24) | (((uint32_t)(r)&0xFF) << 16) |                       \
               (((uint32_t)(g)&0xFF) << 8) | ((uint32_t)(b)&0xFF)))
#define D9COLOR_RGBA(r, g, b, a) D9COLOR_ARGB(a, r, g, b)
#define D9COLOR_XRGB(r, g, b) D9COLOR_ARGB(0xFF, r, g, b)

constexpr D9Result _D9Err(uint32_t code)
{
    return (D9Result)(0x88760000u | code);
}

// Results.
inline constexpr D9Result D9_OK = 0;
inline constexpr D9Result D9OK_NOAUTOGEN = (D9Result)0x0876086Fu;
inline constexpr D9Result D9E_FAIL = (D9Result)0x80004005u;
inline constexpr D9Result D9E_NOTIMPL = (D9Result)0x80004001u;
inline constexpr D9Result D9E_OUTOFMEMORY = (D9Result)0x8007000Eu;
inline constexpr D9Result D9E_INVALIDARG = (D9Result)0x80070057u;
inline constexpr D9Result D9ERR_OUTOFVIDEOMEMORY = _D9Err(380);
inline constexpr D9Result D9ERR_WASSTILLDRAWING = _D9Err(540);
inline constexpr D9Result D9ERR_WRONGTEXTUREFORMAT = _D9Err(2072);
inline constexpr D9Result D9ERR_UNSUPPORTEDCOLOROPERATION = _D9Err(2073);
inline constexpr D9Result D9ERR_UNSUPPORTEDCOLORARG = _D9Err(2074);
inline constexpr D9Result D9ERR_UNSUPPORTEDALPHAOPERATION = _D9Err(2075);
inline constexpr D9Result D9ERR_UNSUPPORTEDALPHAARG = _D9Err(2076);
inline constexpr D9Result D9ERR_TOOMANYOPERATIONS = _D9Err(2077);
inline constexpr D9Result D9ERR_CONFLICTINGTEXTUREFILTER = _D9Err(2078);
inline constexpr D9Result D9ERR_UNSUPPORTEDFACTORVALUE = _D9Err(2079);
inline constexpr D9Result D9ERR_CONFLICTINGRENDERSTATE = _D9Err(2081);
inline constexpr D9Result D9ERR_UNSUPPORTEDTEXTUREFILTER = _D9Err(2082);
inline constexpr D9Result D9ERR_CONFLICTINGTEXTUREPALETTE = _D9Err(2086);
inline constexpr D9Result D9ERR_DRIVERINTERNALERROR = _D9Err(2087);
inline constexpr D9Result D9ERR_NOTFOUND = _D9Err(2150);
inline constexpr D9Result D9ERR_MOREDATA = _D9Err(2151);
inline constexpr D9Result D9ERR_DEVICELOST = _D9Err(2152);
inline constexpr D9Result D9ERR_DEVICENOTRESET = _D9Err(2153);
inline constexpr D9Result D9ERR_NOTAVAILABLE = _D9Err(2154);
inline constexpr D9Result D9ERR_INVALIDDEVICE = _D9Err(2155);
inline constexpr D9Result D9ERR_INVALIDCALL = _D9Err(2156);
inline constexpr D9Result D9ERR_DRIVERINVALIDCALL = _D9Err(2157);

#define D9_SDK_VERSION 32
#define D9ADAPTER_DEFAULT 0

// Render states (SetRenderState) with their Direct3D 9 defaults.
enum : uint32_t
{
    D9RS_ZENABLE = 7,                      // D9ZB_TRUE with an automatic depth buffer
    D9RS_FILLMODE = 8,                     // D9FILL_SOLID
    D9RS_SHADEMODE = 9,                    // D9SHADE_GOURAUD
    D9RS_ZWRITEENABLE = 14,                // TRUE
    D9RS_ALPHATESTENABLE = 15,             // FALSE
    D9RS_LASTPIXEL = 16,                   // TRUE
    D9RS_SRCBLEND = 19,                    // D9BLEND_ONE
    D9RS_DESTBLEND = 20,                   // D9BLEND_ZERO
    D9RS_CULLMODE = 22,                    // D9CULL_CCW
    D9RS_ZFUNC = 23,                       // D9CMP_LESSEQUAL
    D9RS_ALPHAREF = 24,                    // 0
    D9RS_ALPHAFUNC = 25,                   // D9CMP_ALWAYS
    D9RS_DITHERENABLE = 26,                // FALSE
    D9RS_ALPHABLENDENABLE = 27,            // FALSE
    D9RS_FOGENABLE = 28,                   // FALSE
    D9RS_SPECULARENABLE = 29,              // FALSE
    D9RS_FOGCOLOR = 34,                    // 0
    D9RS_FOGTABLEMODE = 35,                // D9FOG_NONE
    D9RS_FOGSTART = 36,                    // 0.0f (float bits)
    D9RS_FOGEND = 37,                      // 1.0f
    D9RS_FOGDENSITY = 38,                  // 1.0f
    D9RS_RANGEFOGENABLE = 48,              // FALSE
    D9RS_STENCILENABLE = 52,               // FALSE
    D9RS_STENCILFAIL = 53,                 // D9STENCILOP_KEEP
    D9RS_STENCILZFAIL = 54,                // D9STENCILOP_KEEP
    D9RS_STENCILPASS = 55,                 // D9STENCILOP_KEEP
    D9RS_STENCILFUNC = 56,                 // D9CMP_ALWAYS
    D9RS_STENCILREF = 57,                  // 0
    D9RS_STENCILMASK = 58,                 // 0xFFFFFFFF
    D9RS_STENCILWRITEMASK = 59,            // 0xFFFFFFFF
    D9RS_TEXTUREFACTOR = 60,               // 0xFFFFFFFF
    D9RS_WRAP0 = 128,                      // 0 (WRAP0..WRAP7 are 128..135)
    D9RS_CLIPPING = 136,                   // TRUE
    D9RS_LIGHTING = 137,                   // TRUE
    D9RS_AMBIENT = 139,                    // 0
    D9RS_FOGVERTEXMODE = 140,              // D9FOG_NONE
    D9RS_COLORVERTEX = 141,                // TRUE
    D9RS_LOCALVIEWER = 142,                // TRUE
    D9RS_NORMALIZENORMALS = 143,           // FALSE
    D9RS_DIFFUSEMATERIALSOURCE = 145,      // D9MCS_COLOR1
    D9RS_SPECULARMATERIALSOURCE = 146,     // D9MCS_COLOR2
    D9RS_AMBIENTMATERIALSOURCE = 147,      // D9MCS_MATERIAL
    D9RS_EMISSIVEMATERIALSOURCE = 148,     // D9MCS_MATERIAL
    D9RS_VERTEXBLEND = 151,                // 0 (disabled)
    D9RS_CLIPPLANEENABLE = 152,            // 0
    D9RS_POINTSIZE = 154,                  // 1.0f
    D9RS_POINTSIZE_MIN = 155,              // 1.0f
    D9RS_POINTSPRITEENABLE = 156,          // FALSE
    D9RS_POINTSCALEENABLE = 157,           // FALSE
    D9RS_POINTSCALE_A = 158,               // 1.0f
    D9RS_POINTSCALE_B = 159,               // 0.0f
    D9RS_POINTSCALE_C = 160,               // 0.0f
    D9RS_MULTISAMPLEANTIALIAS = 161,       // TRUE
    D9RS_MULTISAMPLEMASK = 162,            // 0xFFFFFFFF
    D9RS_PATCHEDGESTYLE = 163,             // 0
    D9RS_DEBUGMONITORTOKEN = 165,          // 0
    D9RS_POINTSIZE_MAX = 166,              // 64.0f
    D9RS_INDEXEDVERTEXBLENDENABLE = 167,   // FALSE
    D9RS_COLORWRITEENABLE = 168,           // 0xF (red 1, green 2, blue 4, alpha 8)
    D9RS_TWEENFACTOR = 170,                // 0.0f
    D9RS_BLENDOP = 171,                    // D9BLENDOP_ADD
    D9RS_POSITIONDEGREE = 172,             // 3 (cubic)
    D9RS_NORMALDEGREE = 173,               // 1 (linear)
    D9RS_SCISSORTESTENABLE = 174,          // FALSE
    D9RS_SLOPESCALEDEPTHBIAS = 175,        // 0
    D9RS_ANTIALIASEDLINEENABLE = 176,      // FALSE
    D9RS_MINTESSELLATIONLEVEL = 178,       // 1.0f
    D9RS_MAXTESSELLATIONLEVEL = 179,       // 1.0f
    D9RS_ADAPTIVETESS_X = 180,             // 0.0f
    D9RS_ADAPTIVETESS_Y = 181,             // 0.0f
    D9RS_ADAPTIVETESS_Z = 182,             // 1.0f
    D9RS_ADAPTIVETESS_W = 183,             // 0.0f
    D9RS_ENABLEADAPTIVETESSELLATION = 184, // FALSE
    D9RS_TWOSIDEDSTENCILMODE = 185,        // FALSE
    D9RS_CCW_STENCILFAIL = 186,            // D9STENCILOP_KEEP
    D9RS_CCW_STENCILZFAIL = 187,           // D9STENCILOP_KEEP
    D9RS_CCW_STENCILPASS = 188,            // D9STENCILOP_KEEP
    D9RS_CCW_STENCILFUNC = 189,            // D9CMP_ALWAYS
    D9RS_COLORWRITEENABLE1 = 190,          // 0xF
    D9RS_COLORWRITEENABLE2 = 191,          // 0xF
    D9RS_COLORWRITEENABLE3 = 192,          // 0xF
    D9RS_BLENDFACTOR = 193,                // 0xFFFFFFFF
    D9RS_SRGBWRITEENABLE = 194,            // 0
    D9RS_DEPTHBIAS = 195,                  // 0
    D9RS_WRAP8 = 198,                      // 0 (WRAP8..WRAP15 are 198..205)
    D9RS_SEPARATEALPHABLENDENABLE = 206,   // FALSE
    D9RS_SRCBLENDALPHA = 207,              // D9BLEND_ONE
    D9RS_DESTBLENDALPHA = 208,             // D9BLEND_ZERO
    D9RS_BLENDOPALPHA = 209,               // D9BLENDOP_ADD
};

// Texture-stage states (SetTextureStageState), stages 0..7.
enum : uint32_t
{
    D9TSS_COLOROP = 1,                // stage 0 D9TOP_MODULATE, others D9TOP_DISABLE
    D9TSS_COLORARG1 = 2,              // D9TA_TEXTURE
    D9TSS_COLORARG2 = 3,              // D9TA_CURRENT
    D9TSS_ALPHAOP = 4,                // stage 0 D9TOP_SELECTARG1, others D9TOP_DISABLE
    D9TSS_ALPHAARG1 = 5,              // D9TA_TEXTURE
    D9TSS_ALPHAARG2 = 6,              // D9TA_CURRENT
    D9TSS_BUMPENVMAT00 = 7,           // 0.0f
    D9TSS_BUMPENVMAT01 = 8,           // 0.0f
    D9TSS_BUMPENVMAT10 = 9,           // 0.0f
    D9TSS_BUMPENVMAT11 = 10,          // 0.0f
    D9TSS_TEXCOORDINDEX = 11,         // the stage number
    D9TSS_BUMPENVLSCALE = 22,         // 0.0f
    D9TSS_BUMPENVLOFFSET = 23,        // 0.0f
    D9TSS_TEXTURETRANSFORMFLAGS = 24, // D9TTFF_DISABLE
    D9TSS_COLORARG0 = 26,             // D9TA_CURRENT
    D9TSS_ALPHAARG0 = 27,             // D9TA_CURRENT
    D9TSS_RESULTARG = 28,             // D9TA_CURRENT
    D9TSS_CONSTANT = 32,              // 0
};

// Sampler states (SetSamplerState), samplers 0..7.
enum : uint32_t
{
    D9SAMP_ADDRESSU = 1,       // D9TADDRESS_WRAP
    D9SAMP_ADDRESSV = 2,       // D9TADDRESS_WRAP
    D9SAMP_ADDRESSW = 3,       // D9TADDRESS_WRAP
    D9SAMP_BORDERCOLOR = 4,    // 0
    D9SAMP_MAGFILTER = 5,      // D9TEXF_POINT
    D9SAMP_MINFILTER = 6,      // D9TEXF_POINT
    D9SAMP_MIPFILTER = 7,      // D9TEXF_NONE
    D9SAMP_MIPMAPLODBIAS = 8,  // 0.0f
    D9SAMP_MAXMIPLEVEL = 9,    // 0
    D9SAMP_MAXANISOTROPY = 10, // 1
    D9SAMP_SRGBTEXTURE = 11,   // 0
    D9SAMP_ELEMENTINDEX = 12,  // 0
    D9SAMP_DMAPOFFSET = 13,    // 0
};

enum : uint32_t
{
    D9ZB_FALSE = 0,
    D9ZB_TRUE = 1,
    D9ZB_USEW = 2,
    D9FILL_POINT = 1,
    D9FILL_WIREFRAME = 2,
    D9FILL_SOLID = 3,
    D9SHADE_FLAT = 1,
    D9SHADE_GOURAUD = 2,
    D9SHADE_PHONG = 3,
    D9CULL_NONE = 1,
    D9CULL_CW = 2,
    D9CULL_CCW = 3, // CW culls what winds clockwise on screen
    D9CMP_NEVER = 1,
    D9CMP_LESS = 2,
    D9CMP_EQUAL = 3,
    D9CMP_LESSEQUAL = 4,
    D9CMP_GREATER = 5,
    D9CMP_NOTEQUAL = 6,
    D9CMP_GREATEREQUAL = 7,
    D9CMP_ALWAYS = 8,
    D9BLEND_ZERO = 1,
    D9BLEND_ONE = 2,
    D9BLEND_SRCCOLOR = 3,
    D9BLEND_INVSRCCOLOR = 4,
    D9BLEND_SRCALPHA = 5,
    D9BLEND_INVSRCALPHA = 6,
    D9BLEND_DESTALPHA = 7,
    D9BLEND_INVDESTALPHA = 8,
    D9BLEND_DESTCOLOR = 9,
    D9BLEND_INVDESTCOLOR = 10,
    D9BLEND_SRCALPHASAT = 11,
    D9BLEND_BOTHSRCALPHA = 12,
    D9BLEND_BOTHINVSRCALPHA = 13,
    D9BLEND_BLENDFACTOR = 14,
    D9BLEND_INVBLENDFACTOR = 15,
    D9BLENDOP_ADD = 1,
    D9BLENDOP_SUBTRACT = 2,
    D9BLENDOP_REVSUBTRACT = 3,
    D9BLENDOP_MIN = 4,
    D9BLENDOP_MAX = 5,
    D9FOG_NONE = 0,
    D9FOG_EXP = 1,
    D9FOG_EXP2 = 2,
    D9FOG_LINEAR = 3,
    D9STENCILOP_KEEP = 1,
    D9STENCILOP_ZERO = 2,
    D9STENCILOP_REPLACE = 3,
    D9STENCILOP_INCRSAT = 4,
    D9STENCILOP_DECRSAT = 5,
    D9STENCILOP_INVERT = 6,
    D9STENCILOP_INCR = 7,
    D9STENCILOP_DECR = 8,
    D9MCS_MATERIAL = 0,
    D9MCS_COLOR1 = 1,
    D9MCS_COLOR2 = 2, // material from the material, diffuse or specular
};

// Texture operations (D9TSS_COLOROP, D9TSS_ALPHAOP).
enum : uint32_t
{
    D9TOP_DISABLE = 1, // ends the stage cascade here
    D9TOP_SELECTARG1 = 2,
    D9TOP_SELECTARG2 = 3,
    D9TOP_MODULATE = 4,
    D9TOP_MODULATE2X = 5,
    D9TOP_MODULATE4X = 6,
    D9TOP_ADD = 7,
    D9TOP_ADDSIGNED = 8,
    D9TOP_ADDSIGNED2X = 9,
    D9TOP_SUBTRACT = 10,
    D9TOP_ADDSMOOTH = 11,
    D9TOP_BLENDDIFFUSEALPHA = 12,
    D9TOP_BLENDTEXTUREALPHA = 13,
    D9TOP_BLENDFACTORALPHA = 14,
    D9TOP_BLENDTEXTUREALPHAPM = 15,
    D9TOP_BLENDCURRENTALPHA = 16,
    D9TOP_PREMODULATE = 17,
    D9TOP_MODULATEALPHA_ADDCOLOR = 18,
    D9TOP_MODULATECOLOR_ADDALPHA = 19,
    D9TOP_MODULATEINVALPHA_ADDCOLOR = 20,
    D9TOP_MODULATEINVCOLOR_ADDALPHA = 21,
    D9TOP_BUMPENVMAP = 22,
    D9TOP_BUMPENVMAPLUMINANCE = 23,
    D9TOP_DOTPRODUCT3 = 24,
    D9TOP_MULTIPLYADD = 25,
    D9TOP_LERP = 26,
};

// Texture arguments (D9TSS_*ARG*), with the two modifier bits.
enum : uint32_t
{
    D9TA_SELECTMASK = 0x0F,
    D9TA_DIFFUSE = 0,
    D9TA_CURRENT = 1,
    D9TA_TEXTURE = 2,
    D9TA_TFACTOR = 3,
    D9TA_SPECULAR = 4,
    D9TA_TEMP = 5,
    D9TA_CONSTANT = 6,
    D9TA_COMPLEMENT = 0x10,
    D9TA_ALPHAREPLICATE = 0x20,
};

// D9TSS_TEXTURETRANSFORMFLAGS and the generation modes in the high half of D9TSS_TEXCOORDINDEX.
enum : uint32_t
{
    D9TTFF_DISABLE = 0,
    D9TTFF_COUNT1 = 1,
    D9TTFF_COUNT2 = 2,
    D9TTFF_COUNT3 = 3,
    D9TTFF_COUNT4 = 4,
    D9TTFF_PROJECTED = 256,
    D9TSS_TCI_PASSTHRU = 0x00000,
    D9TSS_TCI_CAMERASPACENORMAL = 0x10000,
    D9TSS_TCI_CAMERASPACEPOSITION = 0x20000,
    D9TSS_TCI_CAMERASPACEREFLECTIONVECTOR = 0x30000,
    D9TSS_TCI_SPHEREMAP = 0x40000,
};

enum : uint32_t
{
    D9TADDRESS_WRAP = 1,
    D9TADDRESS_MIRROR = 2,
    D9TADDRESS_CLAMP = 3,
    D9TADDRESS_BORDER = 4,
    D9TADDRESS_MIRRORONCE = 5,
    D9TEXF_NONE = 0,
    D9TEXF_POINT = 1,
    D9TEXF_LINEAR = 2,
    D9TEXF_ANISOTROPIC = 3,
};

// Transform states (SetTransform).
enum : uint32_t
{
    D9TS_VIEW = 2,
    D9TS_PROJECTION = 3,
    D9TS_TEXTURE0 = 16, // TEXTURE0..TEXTURE7 are 16..23
    D9TS_WORLD = 256,   // WORLD1..WORLD3 are 257..259
};
#define D9TS_WORLDMATRIX(n) (256u + (uint32_t)(n))

// Flexible vertex format bits (SetFVF).
enum : uint32_t
{
    D9FVF_XYZ = 0x002,
    D9FVF_XYZRHW = 0x004, // pre-transformed: pixels, never lit
    D9FVF_XYZB1 = 0x006,
    D9FVF_XYZB2 = 0x008,
    D9FVF_XYZB3 = 0x00A,
    D9FVF_XYZB4 = 0x00C,
    D9FVF_XYZB5 = 0x00E,
    D9FVF_XYZW = 0x4002,
    D9FVF_POSITION_MASK = 0x400E,
    D9FVF_NORMAL = 0x010,
    D9FVF_PSIZE = 0x020,
    D9FVF_DIFFUSE = 0x040,  // a D9Color
    D9FVF_SPECULAR = 0x080, // a D9Color
    D9FVF_TEXCOUNT_MASK = 0xF00,
    D9FVF_TEXCOUNT_SHIFT = 8,
    D9FVF_TEX0 = 0x000,
    D9FVF_TEX1 = 0x100,
    D9FVF_TEX2 = 0x200,
    D9FVF_TEX3 = 0x300,
    D9FVF_TEX4 = 0x400,
    D9FVF_TEX5 = 0x500,
    D9FVF_TEX6 = 0x600,
    D9FVF_TEX7 = 0x700,
    D9FVF_TEX8 = 0x800,
    D9FVF_LASTBETA_UBYTE4 = 0x1000,
    D9FVF_LASTBETA_D3DCOLOR = 0x8000,
};
// Floats in texture coordinate set n: 2 unless one of these says otherwise.
#define D9FVF_TEXCOORDSIZE1(n) (3u << ((n)*2 + 16))
#define D9FVF_TEXCOORDSIZE2(n) (0u)
#define D9FVF_TEXCOORDSIZE3(n) (1u << ((n)*2 + 16))
#define D9FVF_TEXCOORDSIZE4(n) (2u << ((n)*2 + 16))

// Vertex declaration element types, methods and usages.
enum : uint8_t
{
    D9DECLTYPE_FLOAT1 = 0,
    D9DECLTYPE_FLOAT2 = 1,
    D9DECLTYPE_FLOAT3 = 2,
    D9DECLTYPE_FLOAT4 = 3,
    D9DECLTYPE_D3DCOLOR = 4,
    D9DECLTYPE_UBYTE4 = 5,
    D9DECLTYPE_SHORT2 = 6,
    D9DECLTYPE_SHORT4 = 7,
    D9DECLTYPE_UBYTE4N = 8,
    D9DECLTYPE_SHORT2N = 9,
    D9DECLTYPE_SHORT4N = 10,
    D9DECLTYPE_UNUSED = 17,
    D9DECLMETHOD_DEFAULT = 0,
    D9DECLUSAGE_POSITION = 0,
    D9DECLUSAGE_BLENDWEIGHT = 1,
    D9DECLUSAGE_BLENDINDICES = 2,
    D9DECLUSAGE_NORMAL = 3,
    D9DECLUSAGE_PSIZE = 4,
    D9DECLUSAGE_TEXCOORD = 5,
    D9DECLUSAGE_TANGENT = 6,
    D9DECLUSAGE_BINORMAL = 7,
    D9DECLUSAGE_TESSFACTOR = 8,
    D9DECLUSAGE_POSITIONT = 9,
    D9DECLUSAGE_COLOR = 10,
    D9DECLUSAGE_FOG = 11,
    D9DECLUSAGE_DEPTH = 12,
    D9DECLUSAGE_SAMPLE = 13,
};

// Primitive types.
enum : uint32_t
{
    D9PT_POINTLIST = 1,
    D9PT_LINELIST = 2,
    D9PT_LINESTRIP = 3,
    D9PT_TRIANGLELIST = 4,
    D9PT_TRIANGLESTRIP = 5,
    D9PT_TRIANGLEFAN = 6,
};

// Surface and buffer formats.
enum : uint32_t
{
    D9FMT_UNKNOWN = 0,
    D9FMT_R8G8B8 = 20,
    D9FMT_A8R8G8B8 = 21,
    D9FMT_X8R8G8B8 = 22,
    D9FMT_R5G6B5 = 23,
    D9FMT_X1R5G5B5 = 24,
    D9FMT_A1R5G5B5 = 25,
    D9FMT_A4R4G4B4 = 26,
    D9FMT_A8 = 28,
    D9FMT_X4R4G4B4 = 30,
    D9FMT_A8B8G8R8 = 32,
    D9FMT_X8B8G8R8 = 33,
    D9FMT_P8 = 41,
    D9FMT_L8 = 50,
    D9FMT_A8L8 = 51,
    D9FMT_D16_LOCKABLE = 70,
    D9FMT_D32 = 71,
    D9FMT_D15S1 = 73,
    D9FMT_D24S8 = 75,
    D9FMT_D24X8 = 77,
    D9FMT_D16 = 80,
    D9FMT_VERTEXDATA = 100,
    D9FMT_INDEX16 = 101,
    D9FMT_INDEX32 = 102,
};

enum : uint32_t
{
    D9USAGE_RENDERTARGET = 0x1,
    D9USAGE_DEPTHSTENCIL = 0x2,
    D9USAGE_WRITEONLY = 0x8,
    D9USAGE_SOFTWAREPROCESSING = 0x10,
    D9USAGE_DONOTCLIP = 0x20,
    D9USAGE_POINTS = 0x40,
    D9USAGE_DYNAMIC = 0x200,
    D9USAGE_AUTOGENMIPMAP = 0x400, // level 0 unlocked: the other levels are made from it
    D9USAGE_QUERY_FILTER = 0x20000,
    D9USAGE_QUERY_POSTPIXELSHADER_BLENDING = 0x80000,
    D9POOL_DEFAULT = 0, // must be released before Reset
    D9POOL_MANAGED = 1,
    D9POOL_SYSTEMMEM = 2,
    D9POOL_SCRATCH = 3,
    D9LOCK_READONLY = 0x10,
    D9LOCK_NOSYSLOCK = 0x800,
    D9LOCK_NOOVERWRITE = 0x1000,
    D9LOCK_DISCARD = 0x2000,
    D9LOCK_NO_DIRTY_UPDATE = 0x8000,
    D9CLEAR_TARGET = 0x1,
    D9CLEAR_ZBUFFER = 0x2,
    D9CLEAR_STENCIL = 0x4,
    D9RTYPE_SURFACE = 1,
    D9RTYPE_TEXTURE = 3,
    D9RTYPE_VERTEXBUFFER = 6,
    D9RTYPE_INDEXBUFFER = 7,
    D9DEVTYPE_HAL = 1,
    D9DEVTYPE_REF = 2,
    D9DEVTYPE_SW = 3,
    D9CREATE_FPU_PRESERVE = 0x2,
    D9CREATE_MULTITHREADED = 0x4,
    D9CREATE_PUREDEVICE = 0x10,
    D9CREATE_SOFTWARE_VERTEXPROCESSING = 0x20,
    D9CREATE_HARDWARE_VERTEXPROCESSING = 0x40,
    D9CREATE_MIXED_VERTEXPROCESSING = 0x80,
    D9SWAPEFFECT_DISCARD = 1,
    D9SWAPEFFECT_FLIP = 2,
    D9SWAPEFFECT_COPY = 3,
    D9PRESENT_INTERVAL_DEFAULT = 0,
    D9PRESENT_INTERVAL_ONE = 1,
    D9PRESENT_INTERVAL_IMMEDIATE = 0x80000000u,
    D9PRESENTFLAG_LOCKABLE_BACKBUFFER = 0x1,
    D9PRESENTFLAG_DISCARD_DEPTHSTENCIL = 0x2,
    D9MULTISAMPLE_NONE = 0,
    D9BACKBUFFER_TYPE_MONO = 0,
    D9SBT_ALL = 1,
    D9SBT_PIXELSTATE = 2,
    D9SBT_VERTEXSTATE = 3,
    D9LIGHT_POINT = 1,
    D9LIGHT_SPOT = 2,
    D9LIGHT_DIRECTIONAL = 3,
};

// Shader versions as the capabilities report them.
#define D9VS_VERSION(major, minor) (0xFFFE0000u | ((major) << 8) | (minor))
#define D9PS_VERSION(major, minor) (0xFFFF0000u | ((major) << 8) | (minor))
