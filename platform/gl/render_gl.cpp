// render_gl.cpp -- the OpenGL renderer: quads into a 640 x 480 picture,
// then that picture scaled into the window.
//
// Every quad goes through one shader: the texel times the quad's ARGB tint,
// channel by channel; with the alpha test on, a pixel whose alpha after
// tinting is 8/255 or less is dropped; blending is source alpha over
// one minus source alpha.  Pictures are sampled bilinearly and clamped at
// their edges; texture coordinates arrive in picture pixels.  A quad
// without a picture samples a white texel, so it shows its tint alone.
// Depth plays no part: quads cover each other in the order drawn.
#include "gl/render_gl.h"

#include "focus.h"
#include "sdl/sdl_local.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

const std::string &AppName();   // core.cpp

namespace {

constexpr int PIC_W = 640, PIC_H = 480;

// The GL entry points, fetched from the context so the same code runs on
// GLX and EGL.
#define GL_FUNCTIONS(X)                                                                    \
    X(void, Viewport, (GLint, GLint, GLsizei, GLsizei))                                    \
    X(void, ClearColor, (GLfloat, GLfloat, GLfloat, GLfloat))                              \
    X(void, Clear, (GLbitfield))                                                           \
    X(void, Enable, (GLenum))                                                              \
    X(void, Disable, (GLenum))                                                             \
    X(void, BlendFuncSeparate, (GLenum, GLenum, GLenum, GLenum))                           \
    X(void, PixelStorei, (GLenum, GLint))                                                  \
    X(void, ReadPixels, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void *))          \
    X(GLenum, GetError, (void))                                                            \
    X(const GLubyte *, GetString, (GLenum))                                                \
    X(void, GenTextures, (GLsizei, GLuint *))                                              \
    X(void, DeleteTextures, (GLsizei, const GLuint *))                                     \
    X(void, BindTexture, (GLenum, GLuint))                                                 \
    X(void, ActiveTexture, (GLenum))                                                       \
    X(void, TexParameteri, (GLenum, GLenum, GLint))                                        \
    X(void, TexImage2D,                                                                    \
      (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void *))       \
    X(void, GenBuffers, (GLsizei, GLuint *))                                               \
    X(void, DeleteBuffers, (GLsizei, const GLuint *))                                      \
    X(void, BindBuffer, (GLenum, GLuint))                                                  \
    X(void, BufferData, (GLenum, GLsizeiptr, const void *, GLenum))                        \
    X(void, DrawArrays, (GLenum, GLint, GLsizei))                                          \
    X(void, EnableVertexAttribArray, (GLuint))                                             \
    X(void, VertexAttribPointer, (GLuint, GLint, GLenum, GLboolean, GLsizei, const void *)) \
    X(GLuint, CreateShader, (GLenum))                                                      \
    X(void, DeleteShader, (GLuint))                                                        \
    X(void, ShaderSource, (GLuint, GLsizei, const GLchar *const *, const GLint *))         \
    X(void, CompileShader, (GLuint))                                                       \
    X(void, GetShaderiv, (GLuint, GLenum, GLint *))                                        \
    X(void, GetShaderInfoLog, (GLuint, GLsizei, GLsizei *, GLchar *))                      \
    X(GLuint, CreateProgram, (void))                                                       \
    X(void, DeleteProgram, (GLuint))                                                       \
    X(void, AttachShader, (GLuint, GLuint))                                                \
    X(void, BindAttribLocation, (GLuint, GLuint, const GLchar *))                          \
    X(void, LinkProgram, (GLuint))                                                         \
    X(void, GetProgramiv, (GLuint, GLenum, GLint *))                                       \
    X(void, GetProgramInfoLog, (GLuint, GLsizei, GLsizei *, GLchar *))                     \
    X(void, UseProgram, (GLuint))                                                          \
    X(GLint, GetUniformLocation, (GLuint, const GLchar *))                                 \
    X(void, Uniform1i, (GLint, GLint))                                                     \
    X(void, Uniform1f, (GLint, GLfloat))                                                   \
    X(void, Uniform2f, (GLint, GLfloat, GLfloat))                                          \
    X(void, GenFramebuffers, (GLsizei, GLuint *))                                          \
    X(void, DeleteFramebuffers, (GLsizei, const GLuint *))                                 \
    X(void, BindFramebuffer, (GLenum, GLuint))                                             \
    X(void, FramebufferTexture2D, (GLenum, GLenum, GLenum, GLuint, GLint))                 \
    X(GLenum, CheckFramebufferStatus, (GLenum))

// Only a core context needs (and only GL 3 has) vertex array objects.
#define GL_VAO_FUNCTIONS(X)                                                                \
    X(void, GenVertexArrays, (GLsizei, GLuint *))                                          \
    X(void, DeleteVertexArrays, (GLsizei, const GLuint *))                                 \
    X(void, BindVertexArray, (GLuint))

struct GlApi {
#define DECLARE(ret, name, args) ret(APIENTRY *name) args = nullptr;
    GL_FUNCTIONS(DECLARE)
    GL_VAO_FUNCTIONS(DECLARE)
#undef DECLARE
};

GlApi gl;
SDL_GLContext context;
bool core;                 // a 3.3 core context (else 2.1)
bool onScreen;             // a real window to present into

GLuint program, vbo, vao, whiteTex, picTex, fbo;
GLint picFilter = GL_NEAREST;
// GL_CONTEXT_LOST (GL 4.5 and the robustness extensions).
constexpr GLenum GL_CONTEXT_LOST_CODE = 0x0507;
GLint uTexSize, uTarget, uFlip, uAlphaRef, uTex, uSharp;
int alphaTest, blendMode;
std::vector<Vertex> scratch;

// The alpha test drops what rounds to 8 or less in eight bits.
constexpr float ALPHA_REF = 8.5f / 255.0f;

bool LoadFunctions() {
    bool ok = true;
#define LOAD(ret, name, args)                                                      \
    gl.name = reinterpret_cast<ret(APIENTRY *) args>(SDL_GL_GetProcAddress("gl" #name)); \
    if (!gl.name) ok = false;
    GL_FUNCTIONS(LOAD)
    if (core) {
        GL_VAO_FUNCTIONS(LOAD)
    }
#undef LOAD
    return ok;
}

// ---------------------------------------------------------------------------
// The shader, written once for GLSL 3.30 and 1.20.
// ---------------------------------------------------------------------------

const char VERTEX_BODY[] =
    "uniform vec2 uTexSize;\n"
    "uniform vec2 uTarget;\n"
    "uniform float uFlip;\n"
    "ATTR vec2 aPos;\n"
    "ATTR vec2 aUV;\n"
    "ATTR vec4 aColor;\n"
    "VARY_OUT vec2 vUV;\n"
    "VARY_OUT vec4 vColor;\n"
    "void main() {\n"
    "    vUV = aUV / uTexSize;\n"
    // The colour arrives as the bytes of a little-endian ARGB word: B, G, R, A.
    "    vColor = aColor.zyxw;\n"
    "    vec2 ndc = aPos / uTarget * 2.0 - 1.0;\n"
    "    gl_Position = vec4(ndc.x, ndc.y * uFlip, 0.0, 1.0);\n"
    "}\n";

// uSharp, when not zero, is the window pixels a texel takes along each
// axis (the present between whole scales): each texel shows as a flat
// block, sampled at its centre, and only a window pixel whose footprint
// reaches into the next texel is moved towards it, by the share of the
// footprint that lies there, so that the bilinear sampler mixes the two
// by coverage.
const char FRAGMENT_BODY[] =
    "uniform sampler2D uTex;\n"
    "uniform float uAlphaRef;\n"
    "uniform vec2 uTexSize;\n"
    "uniform vec2 uSharp;\n"
    "VARY_IN vec2 vUV;\n"
    "VARY_IN vec4 vColor;\n"
    "void main() {\n"
    "    vec2 uv = vUV;\n"
    "    if (uSharp.x > 0.0) {\n"
    "        vec2 t = vUV * uTexSize;\n"
    "        vec2 cell = floor(t);\n"
    "        vec2 d = t - cell - 0.5;\n"
    "        vec2 inner = 0.5 - 0.5 / uSharp;\n"
    "        uv = (cell + 0.5 + (d - clamp(d, -inner, inner)) * uSharp) / uTexSize;\n"
    "    }\n"
    "    vec4 c = TEXTURE(uTex, uv) * vColor;\n"
    "    if (c.a < uAlphaRef) discard;\n"
    "    FRAG_COLOR = c;\n"
    "}\n";

GLuint Compile(GLenum type, const std::string &source) {
    const GLuint s = gl.CreateShader(type);
    const char *text = source.c_str();
    gl.ShaderSource(s, 1, &text, nullptr);
    gl.CompileShader(s);
    GLint ok = 0;
    gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl.GetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "renderer: shader does not compile: %s\n", log);
        gl.DeleteShader(s);
        return 0;
    }
    return s;
}

bool BuildProgram() {
    const std::string vhead = core ? "#version 330 core\n#define ATTR in\n#define VARY_OUT out\n"
                                   : "#version 120\n#define ATTR attribute\n#define VARY_OUT varying\n";
    const std::string fhead =
        core ? "#version 330 core\n#define VARY_IN in\n#define TEXTURE texture\n"
               "out vec4 fragColor;\n#define FRAG_COLOR fragColor\n"
             : "#version 120\n#define VARY_IN varying\n#define TEXTURE texture2D\n"
               "#define FRAG_COLOR gl_FragColor\n";
    const GLuint vs = Compile(GL_VERTEX_SHADER, vhead + VERTEX_BODY);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fhead + FRAGMENT_BODY);
    if (!vs || !fs) return false;
    program = gl.CreateProgram();
    gl.AttachShader(program, vs);
    gl.AttachShader(program, fs);
    gl.BindAttribLocation(program, 0, "aPos");
    gl.BindAttribLocation(program, 1, "aUV");
    gl.BindAttribLocation(program, 2, "aColor");
    gl.LinkProgram(program);
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint ok = 0;
    gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl.GetProgramInfoLog(program, sizeof log, nullptr, log);
        std::fprintf(stderr, "renderer: shader does not link: %s\n", log);
        return false;
    }
    uTexSize = gl.GetUniformLocation(program, "uTexSize");
    uTarget = gl.GetUniformLocation(program, "uTarget");
    uFlip = gl.GetUniformLocation(program, "uFlip");
    uAlphaRef = gl.GetUniformLocation(program, "uAlphaRef");
    uTex = gl.GetUniformLocation(program, "uTex");
    uSharp = gl.GetUniformLocation(program, "uSharp");
    return true;
}

GLuint MakeTexture(int w, int h, const void *pixels, GLint filter) {
    GLuint id = 0;
    gl.GenTextures(1, &id);
    gl.BindTexture(GL_TEXTURE_2D, id);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return id;
}

// The picture's rows run top first in the framebuffer (y = 0 at row 0),
// so reading it back needs no flip; the window pass turns it upright.
void BindPicture() {
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl.Viewport(0, 0, PIC_W, PIC_H);
    gl.Uniform1f(uFlip, 1.0f);
}

void ApplyState() {
    if (alphaTest || blendMode) {
        gl.Enable(GL_BLEND);
    } else {
        gl.Disable(GL_BLEND);
    }
    gl.Uniform1f(uAlphaRef, alphaTest ? ALPHA_REF : -1.0f);
}

// One upload and one draw for the vertices in scratch.
void DrawScratch(GLuint texture, float texW, float texH) {
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.Uniform2f(uTexSize, texW, texH);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch.size() * sizeof(Vertex)),
                  scratch.data(), GL_STREAM_DRAW);
    gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(scratch.size()));
}

void SetupVertexLayout() {
    if (core) {
        gl.GenVertexArrays(1, &vao);
        gl.BindVertexArray(vao);
    }
    gl.GenBuffers(1, &vbo);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
    const GLsizei stride = sizeof(Vertex);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void *>(offsetof(Vertex, x)));
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void *>(offsetof(Vertex, u)));
    gl.EnableVertexAttribArray(2);
    gl.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                           reinterpret_cast<const void *>(offsetof(Vertex, argb)));
}

bool CreateContext(SDL_Window *win) {
    core = true;
    context = SDL_GL_CreateContext(win);
    if (!context) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
        core = false;
        context = SDL_GL_CreateContext(win);
    }
    return context != nullptr;
}

bool quiet;               // a failure is the caller's to tell

void Fail(const char *what) {
    if (quiet) return;
    std::string text = std::string("cannot start the renderer: ") + what;
    if (onScreen) {
        W_ErrorBox(AppName().c_str(), text.c_str());
    } else {
        std::fprintf(stderr, "velmora: %s\n", text.c_str());
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Start and end
// ---------------------------------------------------------------------------

bool GLR_Init(bool quietFailure) {
    if (context) return true;
    quiet = quietFailure;
    SDL_Window *win = W_Handle();
    if (!win) return false;
    const char *driver = SDL_GetCurrentVideoDriver();
    onScreen = !(driver && std::strcmp(driver, "offscreen") == 0);
    if (!CreateContext(win)) {
        Fail(SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(win, context);
    if (!LoadFunctions()) {
        Fail("OpenGL functions are missing");
        GLR_Shutdown();
        return false;
    }
    if (!BuildProgram()) {
        Fail("the shader does not build");
        GLR_Shutdown();
        return false;
    }
    SDL_GL_SetSwapInterval(0);   // the pacing decides on vsync

    gl.UseProgram(program);
    gl.Uniform1i(uTex, 0);
    gl.Uniform2f(uTarget, static_cast<float>(PIC_W), static_cast<float>(PIC_H));
    gl.ActiveTexture(GL_TEXTURE0);
    SetupVertexLayout();

    const uint8_t white[4] = {255, 255, 255, 255};
    whiteTex = MakeTexture(1, 1, white, GL_NEAREST);
    // Whole scale factors make nearest sampling a clean pixel repeat.
    picTex = MakeTexture(PIC_W, PIC_H, nullptr, GL_NEAREST);
    picFilter = GL_NEAREST;
    gl.GenFramebuffers(1, &fbo);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, picTex, 0);
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Fail("no 640 x 480 framebuffer");
        GLR_Shutdown();
        return false;
    }
    // The alpha channel keeps the union of coverage, so the picture stays
    // opaque over an opaque clear.
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    alphaTest = blendMode = 0;
    BindPicture();
    ApplyState();
    GLR_Clear(0xFF000000u);
    return true;
}

void GLR_Shutdown() {
    if (!context) return;
    if (gl.DeleteProgram && program) gl.DeleteProgram(program);
    if (gl.DeleteBuffers && vbo) gl.DeleteBuffers(1, &vbo);
    if (gl.DeleteVertexArrays && vao) gl.DeleteVertexArrays(1, &vao);
    if (gl.DeleteTextures) {
        if (whiteTex) gl.DeleteTextures(1, &whiteTex);
        if (picTex) gl.DeleteTextures(1, &picTex);
    }
    if (gl.DeleteFramebuffers && fbo) gl.DeleteFramebuffers(1, &fbo);
    program = vbo = vao = whiteTex = picTex = fbo = 0;
    SDL_GL_DeleteContext(context);
    context = nullptr;
    gl = GlApi{};
}

// ---------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------

void GLR_UploadTexture(TextureData *tex) {
    if (!context || !tex || tex->width <= 0 || tex->height <= 0) return;
    const size_t need = static_cast<size_t>(tex->width) * tex->height * 4;
    if (tex->rgba.size() < need) return;
    if (tex->id) GLR_DeleteTexture(tex);
    tex->id = MakeTexture(tex->width, tex->height, tex->rgba.data(), GL_LINEAR);
}

void GLR_DeleteTexture(TextureData *tex) {
    if (!tex || !tex->id) return;
    if (context) gl.DeleteTextures(1, &tex->id);
    tex->id = 0;
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

void GLR_Clear(uint32_t argb) {
    if (!context) return;
    gl.ClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f,
                  (argb & 0xFF) / 255.0f, ((argb >> 24) & 0xFF) / 255.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
}

void GLR_SetState(int test, int blend) {
    alphaTest = test;
    blendMode = blend;
    if (context) ApplyState();
}

// Two triangles a quad, TL-TR-BL and TR-BR-BL; no face is culled, so a quad
// turned past a quarter turn shows mirrored.
void GLR_DrawQuads(const TextureData *tex, const Quad *quads, int count) {
    if (!context || !quads || count <= 0) return;
    scratch.clear();
    scratch.reserve(static_cast<size_t>(count) * 6);
    for (int i = 0; i < count; ++i) {
        const Vertex *v = quads[i].v;
        scratch.push_back(v[0]);
        scratch.push_back(v[1]);
        scratch.push_back(v[2]);
        scratch.push_back(v[1]);
        scratch.push_back(v[3]);
        scratch.push_back(v[2]);
    }
    if (tex && tex->id) {
        DrawScratch(tex->id, static_cast<float>(tex->width), static_cast<float>(tex->height));
    } else {
        DrawScratch(whiteTex, 1.0f, 1.0f);
    }
}

// The keyboard's focus outlined over the picture, in the picture's pixels.
static void DrawFocusOutline() {
    FocusBar bars[FOCUS_BARS];
    const int n = FocusBars(bars);
    if (n == 0) return;
    scratch.clear();
    for (int i = 0; i < n; ++i) {
        const float x0 = static_cast<float>(bars[i].x), y0 = static_cast<float>(bars[i].y);
        const float x1 = x0 + static_cast<float>(bars[i].w), y1 = y0 + static_cast<float>(bars[i].h);
        const uint32_t c = bars[i].argb;
        scratch.insert(scratch.end(), {{x0, y0, 0, 0, c}, {x1, y0, 0, 0, c}, {x0, y1, 0, 0, c},
                                       {x1, y0, 0, 0, c}, {x1, y1, 0, 0, c}, {x0, y1, 0, 0, c}});
    }
    DrawScratch(whiteTex, 1.0f, 1.0f);
}

// Shows the picture drawn so far: black bars, the picture scaled into its
// rectangle (nearest at whole scales, else sharp or bilinear), no
// blending, the focus's outline over it; then the swap.
void GLR_Present() {
    if (!context) return;
    SDL_Window *win = W_Handle();
    if (!onScreen || !win) return;
    int w = PIC_W, h = PIC_H;
    SDL_GL_GetDrawableSize(win, &w, &h);
    const PictureRect r = W_PictureRect();
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.Viewport(0, 0, w, h);
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    // GL counts rows from the bottom.
    gl.Viewport(r.x, h - r.y - r.h, r.w, r.h);
    gl.Disable(GL_BLEND);
    gl.Uniform1f(uAlphaRef, -1.0f);
    gl.Uniform1f(uFlip, -1.0f);
    const GLint filter = r.smooth ? GL_LINEAR : GL_NEAREST;
    if (filter != picFilter) {
        gl.BindTexture(GL_TEXTURE_2D, picTex);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        picFilter = filter;
    }
    const float W = PIC_W, H = PIC_H;
    scratch.assign({{0, 0, 0, 0, 0xFFFFFFFFu}, {W, 0, W, 0, 0xFFFFFFFFu}, {0, H, 0, H, 0xFFFFFFFFu},
                    {W, 0, W, 0, 0xFFFFFFFFu}, {W, H, W, H, 0xFFFFFFFFu}, {0, H, 0, H, 0xFFFFFFFFu}});
    const bool sharp = r.smooth && !r.bilinear && r.w >= PIC_W && r.h >= PIC_H;
    if (sharp) gl.Uniform2f(uSharp, static_cast<float>(r.w) / W, static_cast<float>(r.h) / H);
    DrawScratch(picTex, W, H);
    if (sharp) gl.Uniform2f(uSharp, 0.0f, 0.0f);
    DrawFocusOutline();
    SDL_GL_SwapWindow(win);
    BindPicture();
    ApplyState();
}

// The context is gone (a GPU reset, a driver that went away) when it is no
// longer current and cannot be made so, or GL says it was lost.
bool GLR_Lost() {
    if (!context) return true;
    SDL_Window *win = W_Handle();
    if (SDL_GL_GetCurrentContext() != context && (!win || SDL_GL_MakeCurrent(win, context) != 0))
        return true;
    return gl.GetError() == GL_CONTEXT_LOST_CODE;
}

const char *GLR_Name() {
    if (!context) return "";
    const GLubyte *name = gl.GetString(GL_RENDERER);
    return name ? reinterpret_cast<const char *>(name) : "";
}

// ---------------------------------------------------------------------------
// Reading the picture back
// ---------------------------------------------------------------------------

void GLR_ReadPixels(std::vector<uint8_t> &rgba) {
    rgba.assign(static_cast<size_t>(PIC_W) * PIC_H * 4, 0);
    if (!context) return;
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, PIC_W, PIC_H, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

// ---------------------------------------------------------------------------
// The table
// ---------------------------------------------------------------------------

const Renderer *GLR_Start(bool quietFailure) {
    static const Renderer table = {"gl", GLR_Shutdown, GLR_Lost, GLR_UploadTexture, GLR_DeleteTexture, GLR_Clear,
                                   GLR_SetState, GLR_DrawQuads, GLR_Present, GLR_ReadPixels};
    return GLR_Init(quietFailure) ? &table : nullptr;
}
