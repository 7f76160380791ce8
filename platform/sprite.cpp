// sprite.cpp -- textures shared by path, batches of quads, the immediate
// quad, and the corner formulas of the turned quads.
#include "internal.h"
#include "testing.h"
#include "trace.h"

#include <cmath>
#include <cstring>
#include <map>
#include <memory>

struct TextureObject : CTexture, TextureData {};

struct BatchObject : CSprite2D {
    int number = 0;
    int capacity = 0;         // quads
    TextureObject *texture = nullptr;
    std::vector<Quad> quads;
    int dropped = 0;
};

static std::map<std::string, TextureObject *> textures;

// ---------------------------------------------------------------------------
// The frame's drawing, kept until the end of the frame: a frame that would
// draw exactly what the screen already shows is not drawn again.
// ---------------------------------------------------------------------------

struct DrawCommand {
    const TextureData *texture;
    unsigned id;
    int first, count;
    bool operator==(const DrawCommand &o) const {
        return texture == o.texture && id == o.id && first == o.first && count == o.count;
    }
};

struct FrameDrawing {
    uint32_t clear = 0;
    std::vector<DrawCommand> commands;
    std::vector<Quad> quads;
};

static FrameDrawing pending, shown;
static bool shownValid;

static void QueueDraw(const TextureData *tex, const Quad *quads, int count) {
    pending.commands.push_back({tex, tex ? tex->id : 0u, static_cast<int>(pending.quads.size()), count});
    pending.quads.insert(pending.quads.end(), quads, quads + count);
}

void FrameBegin(uint32_t clearArgb) {
    pending.clear = clearArgb;
    pending.commands.clear();
    pending.quads.clear();
}

// Draws the frame unless it is the picture already shown; true when drawn.
bool FrameRender(bool force) {
    const bool same = shownValid && pending.clear == shown.clear && pending.commands == shown.commands &&
                      pending.quads.size() == shown.quads.size() &&
                      (pending.quads.empty() ||   // memcmp must not be given the null of an empty vector
                       std::memcmp(pending.quads.data(), shown.quads.data(), pending.quads.size() * sizeof(Quad)) == 0);
    if (same && !force) return false;
    R_Clear(pending.clear);
    for (const DrawCommand &c : pending.commands) R_DrawQuads(c.texture, &pending.quads[c.first], c.count);
    std::swap(pending, shown);
    shownValid = true;
    return true;
}

// Something outside the frame changed what is shown (a texture went away,
// the render state changed): the next frame is drawn in any case.
static void ForgetShown() { shownValid = false; }
static std::vector<std::unique_ptr<BatchObject>> batches;
static int alphaTest = 0, blendMode = 0;

// ---------------------------------------------------------------------------
// Textures
// ---------------------------------------------------------------------------

// The largest picture loaded: the renderers take 4096 x 4096 everywhere,
// and no sheet of the game comes near it.  The header is read before the
// decoder runs, so a file of a few bytes cannot make it allocate gigabytes.
static constexpr uint32_t MAX_PICTURE_SIDE = 4096;

static uint32_t BigEndian32(const uint8_t *p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool PngSizeFits(const std::vector<uint8_t> &bytes, uint32_t *width, uint32_t *height) {
    // 8 bytes of signature, then the IHDR chunk: length, type, width, height.
    if (bytes.size() < 24 || std::memcmp(&bytes[12], "IHDR", 4) != 0) return false;
    const uint32_t w = BigEndian32(&bytes[16]), h = BigEndian32(&bytes[20]);
    if (width) *width = w;
    if (height) *height = h;
    return w > 0 && h > 0 && w <= MAX_PICTURE_SIDE && h <= MAX_PICTURE_SIDE;
}

// The size is checked here for every decoder; the pixels come from the
// backend's own (png.cpp; web_files.cpp).
bool DecodePng(const std::vector<uint8_t> &bytes, TextureData &tex) {
    return PngSizeFits(bytes, nullptr, nullptr) && DecodePngPixels(bytes, tex);
}

CTexture *CTexture::CreateFromFile(const char *path, int format, uint32_t /*colorKey*/, bool /*mipmaps*/) {
    std::string key = path ? path : "";
    TextureObject *tex = nullptr;
    auto it = textures.find(key);
    if (it != textures.end()) {
        tex = it->second;
        tex->refs++;
    } else {
        std::vector<uint8_t> bytes;
        auto *t = new TextureObject;
        t->path = key;
        // A picture decoded ahead while the window opened, or read and
        // decoded here.
        const PreloadResult ahead = TakePreloaded(path, bytes, *t);
        if (ahead == PRELOAD_BROKEN || ahead == PRELOAD_PICTURE) RememberResource(path, bytes);
        const bool loaded = ahead == PRELOAD_NONE
                                ? path && ReadResource(path, bytes) && DecodePng(bytes, *t)
                                : ahead == PRELOAD_PICTURE;
        if (loaded) {
            t->refs = 1;
            if (R_Active()) R_UploadTexture(t);
            textures[key] = t;
            tex = t;
        } else {
            delete t;
        }
    }
    if (TraceOn())
        TraceCall("[\"tex_load\"," + JsonString(path) + "," + std::to_string(format) + "," +
                  (tex ? "true" : "false") + "]");
    return tex;
}

void ReleaseTexture(CTexture *ct) {
    auto *tex = static_cast<TextureObject *>(ct);
    if (TraceOn()) TraceCall("[\"tex_release\"," + JsonString(tex ? tex->path.c_str() : nullptr) + "]");
    if (!tex) return;
    if (--tex->refs > 0) return;
    for (auto &b : batches)
        if (b->texture == tex) b->texture = nullptr;
    textures.erase(tex->path);
    ForgetShown();
    if (tex->id) R_DeleteTexture(tex);
    delete tex;
}

void UploadAllTextures() {
    for (auto &kv : textures)
        if (!kv.second->id) R_UploadTexture(kv.second);
}

// ---------------------------------------------------------------------------
// Batches
// ---------------------------------------------------------------------------

CSprite2D *CSprite2D::Create(int vertexCapacity, int /*vertexType*/, int /*sorting*/) {
    auto b = std::make_unique<BatchObject>();
    b->number = static_cast<int>(batches.size()) + 1;
    b->capacity = vertexCapacity / 6;
    b->quads.reserve(b->capacity);
    if (TraceOn()) TraceCall("[\"batch_create\"," + std::to_string(vertexCapacity) + "]");
    batches.push_back(std::move(b));
    return batches.back().get();
}

void SetBatchTexture(CSprite2D *cb, int stage, CTexture *ct) {
    auto *b = static_cast<BatchObject *>(cb);
    auto *tex = static_cast<TextureObject *>(ct);
    if (TraceOn())
        TraceCall("[\"batch_tex\"," + std::to_string(b ? b->number : 0) + "," +
                  JsonString(tex ? tex->path.c_str() : nullptr) + "]");
    if (b && stage == 0) b->texture = tex;
}

void ResetBatch(CSprite2D *cb) {
    auto *b = static_cast<BatchObject *>(cb);
    if (!b) return;
    b->quads.clear();
    b->dropped = 0;
}

// The quads stay in the batch until DrawBatch queues them for the frame, so
// there is nothing to send ahead; the game's frame still calls it after
// filling its batches, and it stays for that call.
void UploadBatch(CSprite2D *) {}

void DrawBatch(CSprite2D *cb) {
    auto *b = static_cast<BatchObject *>(cb);
    if (!b) return;
    if (TraceOn()) TraceBatchDrawn(b->number, b->texture ? b->texture->path.c_str() : nullptr);
    if (R_Active() && !b->quads.empty())
        QueueDraw(b->texture, b->quads.data(), static_cast<int>(b->quads.size()));
}

int BatchDropped(int number) {
    if (number < 1 || number > static_cast<int>(batches.size())) return 0;
    return batches[number - 1]->dropped;
}

// ---------------------------------------------------------------------------
// Quads
// ---------------------------------------------------------------------------

static constexpr double TURN = 6.283185307179586 / 65536.0;

static void PlainCorners(Quad &q, const QuadRect *d, const QuadRect *s, uint32_t argb) {
    const float xs[4] = {d->x, d->x + d->w, d->x, d->x + d->w};
    const float ys[4] = {d->y, d->y, d->y + d->h, d->y + d->h};
    const float us[4] = {s->x, s->x + s->w, s->x, s->x + s->w};
    const float vs[4] = {s->y, s->y, s->y + s->h, s->y + s->h};
    for (int i = 0; i < 4; ++i) q.v[i] = {xs[i], ys[i], us[i], vs[i], argb};
}

// Turns the corners about the centre of the destination: first about the x
// axis, then the y axis, then the screen's z axis; no perspective.
static void TurnCorners(Quad &q, const QuadRect *d, int ax, int ay, int az) {
    const double cx = d->x + d->w * 0.5, cy = d->y + d->h * 0.5;
    const double a = (ax & 0xFFFF) * TURN, b = (ay & 0xFFFF) * TURN, c = (az & 0xFFFF) * TURN;
    for (Vertex &v : q.v) {
        double x = v.x - cx, y = v.y - cy, z = 0.0;
        if (ax & 0xFFFF) {
            const double y2 = y * std::cos(a) - z * std::sin(a);
            z = y * std::sin(a) + z * std::cos(a);
            y = y2;
        }
        if (ay & 0xFFFF) {
            const double x2 = x * std::cos(b) + z * std::sin(b);
            z = -x * std::sin(b) + z * std::cos(b);
            x = x2;
        }
        if (az & 0xFFFF) {
            const double x2 = x * std::cos(c) - y * std::sin(c);
            y = y * std::cos(c) + x * std::sin(c);
            x = x2;
        }
        v.x = static_cast<float>(cx + x);
        v.y = static_cast<float>(cy + y);
    }
}

static void Submit(BatchObject *b, const QuadRect *d, const QuadRect *s, uint32_t argb, int kind,
                   int a0, int a1, int a2) {
    if (!b || !d || !s) return;
    if (static_cast<int>(b->quads.size()) >= b->capacity) {
        b->dropped++;
        return;
    }
    Quad q;
    PlainCorners(q, d, s, argb);
    if (kind == 1) TurnCorners(q, d, 0, 0, a0);
    if (kind == 3) TurnCorners(q, d, a0, a1, a2);
    b->quads.push_back(q);
    if (TraceOn()) {
        QuadRecord r{b->number, b->texture ? b->texture->path : std::string(), *d, *s, argb, kind,
                     {a0, a1, a2}};
        TraceQuad(r);
    }
}

// z and stages: see platform.h.
void AddQuad(CSprite2D *b, const QuadRect *d, float /*z*/, const QuadRect *s, uint32_t argb, int /*stages*/) {
    Submit(static_cast<BatchObject *>(b), d, s, argb, 0, 0, 0, 0);
}

void AddQuadRotated(CSprite2D *b, const QuadRect *d, float /*z*/, const QuadRect *s, uint32_t argb,
                    int angle, int /*stages*/) {
    Submit(static_cast<BatchObject *>(b), d, s, argb, 1, angle, 0, 0);
}

void AddQuadRotated3(CSprite2D *b, const QuadRect *d, float /*z*/, const QuadRect *s, uint32_t argb,
                     int ax, int ay, int az, int /*stages*/) {
    Submit(static_cast<BatchObject *>(b), d, s, argb, 3, ax, ay, az);
}

void DrawQuadNow(CTexture *ct, const QuadRect *d, const QuadRect *s, uint32_t argb) {
    auto *tex = static_cast<TextureObject *>(ct);
    if (!d || !s) return;
    if (TraceOn()) {
        QuadRecord r{0, tex ? tex->path : std::string(), *d, *s, argb, 0, {0, 0, 0}};
        TraceQuad(r);
    }
    if (R_Active()) {
        Quad q;
        PlainCorners(q, d, s, argb);
        QueueDraw(tex, &q, 1);
    }
}

void SetAlphaTest(int on) {
    alphaTest = on;
    ForgetShown();
    if (TraceOn()) TraceCall("[\"alpha_test\"," + std::to_string(on) + "]");
    if (R_Active()) R_SetState(alphaTest, blendMode);
}

void SetBlendMode(int mode) {
    blendMode = mode;
    ForgetShown();
    if (TraceOn()) TraceCall("[\"blend_mode\"," + std::to_string(mode) + "]");
    if (R_Active()) R_SetState(alphaTest, blendMode);
}

void ApplyRenderState() { R_SetState(alphaTest, blendMode); }

void SpriteShutdown() {
    for (auto &kv : textures) {
        if (kv.second->id && R_Active()) R_DeleteTexture(kv.second);
        delete kv.second;
    }
    textures.clear();
    batches.clear();
}
