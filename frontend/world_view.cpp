#include "frontend/world_view.h"

#include "engine/utf8.h"
#include "frontend/art_book.h"

#include "engine/presentation.h"
#include "engine/ui.h"
#include "engine/world.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cctype>
#include <cmath>
#include <tuple>

namespace front {

namespace {

enum Source {
    FromShape,
    FromRenderer,
    FromCollider,
    FromWorldText,
    FromParticles,
    FromWorldImage,
    FromWorldUiText
};
enum Layer { Ground, Marker, Solid, Overlay };

Rgba toRgba(const eng::Color& c, float alpha = 1) {
    auto b = [](float v) { return std::uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a * alpha)};
}

Rgba shade(Rgba c, float f) {
    auto m = [f](std::uint8_t v) { return std::uint8_t(std::clamp(v * f, 0.f, 255.f)); };
    return {m(c.r), m(c.g), m(c.b), c.a};
}

Rgba withAlpha(Rgba c, float a) {
    return {c.r, c.g, c.b, std::uint8_t(std::clamp(c.a * a, 0.f, 255.f))};
}

Rgba multiply(Rgba a, Rgba b) {
    return {std::uint8_t(a.r * b.r / 255), std::uint8_t(a.g * b.g / 255), std::uint8_t(a.b * b.b / 255),
            std::uint8_t(a.a * b.a / 255)};
}

float lightness(Rgba c) {
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

// Black or white, whichever reads better on c.
Rgba contrast(Rgba c) {
    return lightness(c) > 150 ? Rgba{20, 20, 24, c.a} : Rgba{255, 255, 255, c.a};
}

std::string lastPart(std::string_view path) {
    auto p = path.find_last_of('/');
    return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> out;
    std::size_t b = 0;
    for (;;) {
        auto e = s.find('\n', b);
        out.push_back(s.substr(b, e == std::string::npos ? std::string::npos : e - b));
        if (e == std::string::npos) break;
        b = e + 1;
    }
    return out;
}

// The animator that moves an object: its own, else the first active one among its children
// (a unit's model often carries it).
const eng::Animator* animatorOf(const eng::Object& o) {
    if (auto* a = o.getComponent<eng::Animator>(); a && a->isEnabled()) return a;
    for (int i = 0; i < o.childCount(); ++i)
        if (auto* c = o.child(i); c && c->activeInHierarchy())
            if (auto* a = c->getComponent<eng::Animator>(); a && a->isEnabled()) return a;
    return nullptr;
}

} // namespace

void returnFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

Rgba tinted(Rgba c, const Motion& m) {
    if (m.tintAmount <= 0) return c;
    auto mix = [&](std::uint8_t a, std::uint8_t b) {
        return std::uint8_t(a + (b - a) * std::clamp(m.tintAmount, 0.f, 1.f));
    };
    return {mix(c.r, m.tint.r), mix(c.g, m.tint.g), mix(c.b, m.tint.b), c.a};
}

Motion motionForState(const std::string& state, float t, eng::Vec3 forward, eng::Vec3 right) {
    Motion m;
    // Most objects idle every frame: answer those without touching the name's letters.
    if (state.empty() || state == "Idle") return m;
    char buf[32];
    const std::size_t n = std::min(state.size(), sizeof buf);
    for (std::size_t i = 0; i < n; ++i)
        buf[i] = char(std::tolower(static_cast<unsigned char>(state[i])));
    const std::string_view low(buf, n);
    auto has = [&](std::string_view w) { return low.find(w) != std::string_view::npos; };
    float tn = std::clamp(t - std::floor(t), 0.f, 1.f);
    if (t >= 1 && !has("idle")) tn = std::min(t, 1.f);
    // A flash in a colour (a tile that lights up when it refuses or offers a move) fades as it ends.
    if (low == "red" || low == "green" || low == "heal") {
        m.tint = low == "red" ? Rgba{235, 60, 50, 255} : Rgba{70, 220, 100, 255};
        m.tintAmount = low == "heal" ? 0.45f : 0.7f * (1 - tn);
        return m;
    }
    if (has("death") || has("die") || has("dead")) {
        m.alpha = 1 - 0.85f * tn;
        m.scale = 1 - 0.3f * tn;
    } else if (has("attack")) {
        m.offset = forward * (0.35f * std::sin(eng::kPi * tn));
    } else if (has("hit") || has("damage")) {
        m.offset = right * (0.12f * std::sin(tn * 40) * (1 - tn));
    }
    return m;
}

Rgba spriteTint(std::string_view path) {
    std::uint32_t h = 2166136261u;
    for (char c : lastPart(path))
        h = (h ^ std::uint8_t(c)) * 16777619u;
    // A hue from the hash, light and not too saturated, so the game's own tint still shows.
    float hue = float(h % 360), s = 0.35f, v = 0.92f;
    float c = v * s, x = c * (1 - std::fabs(std::fmod(hue / 60, 2.f) - 1)), m = v - c;
    float r = 0, g = 0, b = 0;
    int seg = int(hue / 60);
    if (seg == 0)
        r = c, g = x;
    else if (seg == 1)
        r = x, g = c;
    else if (seg == 2)
        g = c, b = x;
    else if (seg == 3)
        g = x, b = c;
    else if (seg == 4)
        r = x, b = c;
    else
        r = c, b = x;
    return {std::uint8_t((r + m) * 255), std::uint8_t((g + m) * 255), std::uint8_t((b + m) * 255), 255};
}

void WorldView::draw(eng::World& world) {
    world_ = &world;
    if (world.activeScene() != scene_) {
        // What the old scene drew is not drawn again soon: its rasters, texts and textures go with it,
        // and the heap they leave is handed back to the system instead of staying with the process.
        if (!scene_.empty()) {
            painter_.release();
            if (art_) art_->release();
            returnFreeMemory();
        }
        scene_ = world.activeScene();
    }
    const auto& dev = world.device();
    const float sw = float(dev.screenWidth), sh = float(dev.screenHeight);
    items_.clear();
    canvases_.clear();
    worldItems_ = uiItems_ = 0;
    // Scenes of their own (a preview in a popup) stay out of the main view; their cameras draw them
    // where a CameraView shows them.
    ownScenes_.clear();
    for (eng::Camera* c : world.findComponents<eng::Camera>(true))
        if (const eng::Object* sc = c->scene.get()) ownScenes_.push_back(sc);
    eng::Camera* cam = eng::Camera::main(world);
    if (cam) view_ = ViewProjection::of(*cam);
    for (eng::Object* r : world.roots())
        if (r->activeInHierarchy()) collect(*r, Motion{}, 0, false, false);
    sortItems();
    // The background and the ground (the board's tiles) change seldom: they are painted into a kept
    // layer, repainted only when the camera, the output or a tile's place or colour changes.
    auto firstAbove =
        std::find_if(items_.begin(), items_.end(), [](const Item& it) { return it.layer != Ground; });
    std::uint64_t key = 1469598103934665603ull;
    auto mix = [&key](const void* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            key = (key ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211ull;
    };
    auto mixFloats = [&](std::initializer_list<float> v) {
        for (float f : v)
            mix(&f, sizeof f);
    };
    const CanvasFit& fit = painter_.fit();
    mixFloats({fit.scale, fit.offsetX, fit.offsetY, fit.screenW, fit.screenH, sw, sh});
    mix(&background, sizeof background);
    mixFloats({view_.position.x, view_.position.y, view_.position.z, view_.rotation.x, view_.rotation.y,
               view_.rotation.z, view_.rotation.w, view_.fieldOfView, view_.orthographicSize, view_.viewX,
               view_.viewY, view_.viewW, view_.viewH, cam ? 1.f : 0.f, view_.orthographic ? 1.f : 0.f});
    for (auto it = items_.begin(); cam && it != firstAbove; ++it) {
        const eng::Transform& t = it->object->transform();
        eng::Vec3 p = t.position(), f = t.forward();
        const eng::Shape& sh = *it->shape;
        const Motion& m = it->motion;
        mixFloats({p.x, p.y, p.z, f.x, f.y, f.z, sh.color.r, sh.color.g, sh.color.b, sh.color.a, sh.size.x,
                   sh.size.z, sh.barFraction, m.offset.x, m.offset.y, m.offset.z, m.alpha, m.scale,
                   m.tintAmount});
        mix(&m.tint, sizeof m.tint);
        mix(sh.label.data(), sh.label.size());
        mix("|", 1);
    }
    // The scene stays inside the camera's viewport (the Zero table's band between the opponent's row
    // and the cards): a figure close to the camera would otherwise spill over the screen's header.
    const bool clipped = cam && (view_.viewX > 0 || view_.viewY > 0 || view_.viewW < 1 || view_.viewH < 1);
    auto inView = [&](auto&& draw) {
        if (clipped)
            painter_.pushClip(view_.viewX * sw, sh - (view_.viewY + view_.viewH) * sh, view_.viewW * sw,
                              view_.viewH * sh);
        draw();
        if (clipped) painter_.popClip();
    };
    painter_.cached(key, [&] {
        painter_.clear({0, 0, 0, 255});
        painter_.fillRect(0, 0, sw, sh, background);
        inView([&] {
            for (auto it = items_.begin(); cam && it != firstAbove; ++it)
                drawItem(*it);
        });
    });
    if (cam)
        inView([&] {
            for (auto it = firstAbove; it != items_.end(); ++it)
                drawItem(*it);
        });
    worldItems_ = cam ? int(items_.size()) : 0;

    std::stable_sort(canvases_.begin(), canvases_.end(), [](const eng::Object* a, const eng::Object* b) {
        return a->getComponent<eng::Canvas>()->sortingOrder < b->getComponent<eng::Canvas>()->sortingOrder;
    });
    for (const eng::Object* c : canvases_)
        drawUi(*c);
    painter_.endFrame();
    if (art_ && !painter_.tracing()) art_->endFrame();
}

void WorldView::sortItems() {
    std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.layer == Ground && a.shape && b.shape) {
            // Ground tiles never overlap: grouping them by colour lets the painter fill each
            // colour in one call.
            if (a.nest != b.nest) return a.nest < b.nest; // a marker on a tile over the tile
            auto key = [](const eng::Shape* s) {
                return std::tuple(s->order, s->color.r, s->color.g, s->color.b, s->color.a);
            };
            if (key(a.shape) != key(b.shape)) return key(a.shape) < key(b.shape);
        }
        if (a.layer != Ground && std::fabs(a.depth - b.depth) > 1e-3f) return a.depth > b.depth;
        if (a.order != b.order) return a.order < b.order;
        return a.seq < b.seq;
    });
}

void WorldView::drawCameraView(const eng::Object& element, const eng::Camera& camera) {
    const eng::Object* scene = camera.scene.get();
    if (!scene || !scene->activeInHierarchy() || !camera.isActiveAndEnabled()) return;
    const float sw = float(world_->device().screenWidth), sh = float(world_->device().screenHeight);
    const eng::Rect r = eng::screenRectOf(element);
    if (r.w <= 0 || r.h <= 0 || sw <= 0 || sh <= 0) return;
    // The camera's view fills the element: its viewport is the element's rectangle for this drawing.
    std::vector<Item> outerItems;
    std::vector<const eng::Object*> outerCanvases;
    std::swap(outerItems, items_);
    std::swap(outerCanvases, canvases_);
    const ViewProjection outerView = view_;
    view_ = ViewProjection::of(camera);
    view_.viewX = r.x / sw;
    view_.viewY = r.y / sh;
    view_.viewW = r.w / sw;
    view_.viewH = r.h / sh;
    drawingOwnScene_ = scene;
    collect(*scene, Motion{}, 0, false, false);
    drawingOwnScene_ = nullptr;
    sortItems();
    const float top = sh - (r.y + r.h);
    painter_.pushClip(r.x, top, r.w, r.h);
    painter_.fillRect(r.x, top, r.w, r.h, background); // the small scene's own backdrop
    for (const Item& it : items_)
        drawItem(it);
    painter_.popClip();
    std::swap(outerItems, items_);
    std::swap(outerCanvases, canvases_); // screen canvases inside the small scene are not drawn
    view_ = outerView;
}

void WorldView::collect(const eng::Object& o, const Motion& inherited, int nest, bool onWorldCanvas,
                        bool underWidget) {
    if (&o != drawingOwnScene_ && !ownScenes_.empty() &&
        std::find(ownScenes_.begin(), ownScenes_.end(), &o) != ownScenes_.end())
        return;
    // One look at each component (a board has hundreds of objects, each visited every frame).
    const eng::Canvas* canvas = nullptr;
    const eng::Animator* animator = nullptr;
    const eng::Shape* shape = nullptr;
    const eng::Renderer* renderer = nullptr;
    const eng::Collider* collider = nullptr;
    const eng::WorldText* worldText = nullptr;
    const eng::ParticleSystem* particles = nullptr;
    const eng::Image* image = nullptr;
    const eng::Text* text = nullptr;
    for (int i = 0; i < o.componentCount(); ++i) {
        const eng::Component* c = o.component(i);
        if (!c) continue;
        if (auto* x = dynamic_cast<const eng::Shape*>(c))
            shape = shape ? shape : x;
        else if (auto* x = dynamic_cast<const eng::Animator*>(c))
            animator = animator ? animator : x;
        else if (auto* x = dynamic_cast<const eng::Renderer*>(c))
            renderer = renderer ? renderer : x;
        else if (auto* x = dynamic_cast<const eng::Collider*>(c))
            collider = collider ? collider : x;
        else if (auto* x = dynamic_cast<const eng::Image*>(c))
            image = image ? image : x;
        else if (auto* x = dynamic_cast<const eng::Text*>(c))
            text = text ? text : x;
        else if (auto* x = dynamic_cast<const eng::WorldText*>(c))
            worldText = worldText ? worldText : x;
        else if (auto* x = dynamic_cast<const eng::ParticleSystem*>(c))
            particles = particles ? particles : x;
        else if (auto* x = dynamic_cast<const eng::Canvas*>(c))
            canvas = canvas ? canvas : x;
    }
    if (canvas) {
        // Screen canvases go on top of the scene; a world canvas (a castle's health) floats in it.
        if (canvas->mode == eng::Canvas::Mode::Screen) {
            canvases_.push_back(&o);
            return;
        }
        onWorldCanvas = true;
    }
    Motion m = inherited;
    auto move = [&](const eng::Animator* a) {
        if (!a || !a->isEnabled() || a->currentState().empty() || a->currentState() == "Idle") return;
        const eng::Transform& t = o.transform();
        Motion own = motionForState(a->currentState(), a->normalizedTime(), t.forward(), t.right());
        m.offset += own.offset;
        m.alpha *= own.alpha;
        m.scale *= own.scale;
        if (own.tintAmount > 0) {
            m.tint = own.tint;
            m.tintAmount = own.tintAmount;
        }
    };
    move(animator);
    float depth = 0;
    bool depthKnown = false;
    auto add = [&](const eng::Shape* s, int source, int layer, int order) {
        if (!depthKnown) {
            depth = eng::dot(o.transform().position() - view_.position, view_.forward());
            depthKnown = true;
        }
        items_.push_back(
            {&o, s, source, layer, depth, order, int(items_.size()), nest, onWorldCanvas, underWidget, m});
    };
    if (shape && (!shape->isEnabled() || shape->kind == eng::ShapeKind::None)) shape = nullptr;
    if (shape) {
        // As in a renderer's two passes: opaque ground first, then see-through markers over it
        // (a move sign lying under its tile's surface still shows).
        const bool seeThrough = shape->color.a < 0.999f;
        int layer = Solid;
        if (shape->kind == eng::ShapeKind::Tile)
            layer = seeThrough ? Marker : Ground;
        else if (shape->kind == eng::ShapeKind::Quad)
            layer = Marker;
        else if (shape->kind == eng::ShapeKind::Bar || shape->kind == eng::ShapeKind::Label)
            layer = Overlay;
        // A unit's model animator sits on a child; the token on the parent should move with it.
        if (!animator) move(animatorOf(o));
        add(shape, FromShape, layer, shape->order);
    } else if (renderer && renderer->isEnabled() && renderer->visible && art_ &&
               !(o.parent() && o.parent()->getComponent<eng::Shape>()) && !artOf(o, false).empty()) {
        // A picture of its own (a house, a capsule), wherever it stands; a unit's skin under its token
        // is drawn by the token.
        add(nullptr, FromRenderer, Solid, 0);
    } else if (nest == 0) {
        if (renderer && renderer->isEnabled() && renderer->visible)
            add(nullptr, FromRenderer, Solid, 0);
        else if (collider && collider->isEnabled())
            add(nullptr, FromCollider, Marker, 0);
    }
    if (worldText && worldText->isEnabled() && !worldText->text.empty())
        add(nullptr, FromWorldText, Overlay, 0);
    if (particles && particles->isEnabled() && particles->isPlaying())
        add(nullptr, FromParticles, Overlay, 0);
    // A floating widget's backs go under its fills, and its texts over both, whatever their tree order.
    if (image && image->isEnabled()) add(nullptr, FromWorldImage, Overlay, image->filled ? 1 : 0);
    if (text && text->isEnabled() && !text->text.empty()) add(nullptr, FromWorldUiText, Overlay, 2);
    for (int i = 0; i < o.childCount(); ++i)
        if (const eng::Object* c = o.child(i); c && c->activeInHierarchy())
            collect(*c, m, nest + (shape ? 1 : 0), onWorldCanvas, underWidget || image);
}

void WorldView::drawItem(const Item& it) {
    ++worldItems_;
    if (it.source == FromShape)
        drawShape(it);
    else if (it.source == FromWorldImage || it.source == FromWorldUiText)
        drawWidget(it);
    else
        drawFallback(it);
}

void WorldView::drawFlat(const eng::Object& o, const eng::Shape& s, const Motion& m, float inset, float lift,
                         bool outline) {
    const eng::Transform& t = o.transform();
    float hx = s.size.x * 0.5f * (1 - inset) * m.scale, hz = s.size.z * 0.5f * (1 - inset) * m.scale;
    eng::Vec3 local[4] = {{-hx, lift, -hz}, {hx, lift, -hz}, {hx, lift, hz}, {-hx, lift, hz}};
    Pt pts[4];
    // Tiles and markers lie flat on the board whatever their model's rotation (a marker made of an
    // upright quad is turned onto the ground): only their heading counts.
    const eng::Vec3 at = t.position();
    eng::Vec3 f = t.forward();
    if (std::fabs(f.x) + std::fabs(f.z) < 1e-3f) f = t.up() * (f.y > 0 ? -1.f : 1.f);
    const eng::Quat rot = eng::Quat::angleAxis(std::atan2(f.x, f.z) * eng::kRad2Deg, eng::Vec3::up());
    for (int i = 0; i < 4; ++i) {
        auto p = view_.project(at + rot * local[i] + m.offset);
        if (!p) return;
        pts[i] = {p->x, p->y};
    }
    Rgba c = tinted(toRgba(s.color, m.alpha), m);
    std::string_view pic = art_ && s.kind == eng::ShapeKind::Tile ? artOf(o, false) : std::string_view{};
    const float across = std::max(std::fabs(pts[1].x - pts[0].x), std::fabs(pts[2].x - pts[3].x));
    if (pic.empty() || !painter_.pictureOn(*art_, pic, pts, c, int(across * painter_.fit().scale)))
        painter_.fillPolygon(pts, c);
    if (outline) painter_.strokePolygon(pts, withAlpha(shade(c, 0.6f), 0.9f), 2);
    if (!s.label.empty()) {
        auto p = view_.project(t.position() + m.offset);
        if (!p) return;
        float cell = std::fabs(pts[1].x - pts[0].x);
        drawCaption(s.label, p->x, p->y, std::clamp(cell * 0.42f, 14.f, 48.f), contrast(c));
    }
    if (s.barFraction >= 0) {
        float w = std::fabs(pts[1].x - pts[0].x) * 0.8f;
        float yTop = std::min({pts[0].y, pts[1].y, pts[2].y, pts[3].y});
        drawBar((pts[0].x + pts[1].x) / 2, yTop - 10, w, 8, s.barFraction, {80, 220, 90, 255}, m.alpha);
    }
}

void WorldView::drawBox(eng::Vec3 centre, eng::Quat rot, eng::Vec3 half, Rgba c) {
    // Faces towards the camera, lit from above and a little in front; a box is convex, so the
    // visible faces never overlap each other.
    static constexpr int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                        {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    const eng::Vec3 normals[6] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    eng::Vec3 corners[8];
    Pt pts[8];
    for (int i = 0; i < 8; ++i) {
        eng::Vec3 l{(i & 4) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 1) ? half.z : -half.z};
        corners[i] = centre + rot * l;
        auto p = view_.project(corners[i]);
        if (!p) return;
        pts[i] = {p->x, p->y};
    }
    const eng::Vec3 light = eng::Vec3{0.3f, 1, -0.5f}.normalized();
    for (int f = 0; f < 6; ++f) {
        eng::Vec3 n = rot * normals[f];
        eng::Vec3 fc = centre + n * eng::dot(n, rot * half) * 1.f;
        eng::Vec3 toCam = view_.orthographic ? -view_.forward() : view_.position - fc;
        if (eng::dot(n, toCam) <= 0) continue;
        Pt quad[4] = {pts[faces[f][0]], pts[faces[f][1]], pts[faces[f][2]], pts[faces[f][3]]};
        float lit = 0.55f + 0.45f * std::max(0.f, eng::dot(n, light));
        painter_.fillPolygon(quad, shade(c, lit));
        painter_.strokePolygon(quad, withAlpha(shade(c, 0.45f), 0.8f), 1.5f);
    }
}

void WorldView::drawBar(float cx, float y, float w, float h, float fraction, Rgba fill, float alpha) {
    fraction = std::clamp(fraction, 0.f, 1.f);
    painter_.fillRect(cx - w / 2 - 2, y - 2, w + 4, h + 4, withAlpha({15, 15, 18, 255}, 0.85f * alpha));
    Rgba c = fraction > 0.5f ? fill : fraction > 0.25f ? Rgba{235, 190, 50, 255} : Rgba{230, 70, 60, 255};
    painter_.fillRect(cx - w / 2, y, w * fraction, h, withAlpha(c, alpha));
}

void WorldView::drawCaption(const std::string& text, float cx, float cy, float size, Rgba c, bool shadow) {
    TextStyle st;
    st.size = size;
    st.color = c;
    st.shadow = shadow;
    painter_.text(text, cx - 300, cy - size, 600, size * 2, st);
}

void WorldView::drawToken(const eng::Object& o, const eng::Shape& s, const Motion& m) {
    if (art_ && drawArtToken(o, s, m)) return;
    const eng::Transform& t = o.transform();
    eng::Vec3 base = t.position() + m.offset;
    float r = 0.5f * std::max(s.size.x, s.size.z) * m.scale;
    float height = s.size.y * m.scale;
    Rgba c = tinted(toRgba(s.color, m.alpha), m);
    bool capsule = s.kind == eng::ShapeKind::Capsule;
    // The body stands on its position (capsule) or is centred on it (sphere).
    eng::Vec3 centre = capsule ? base + eng::Vec3::up() * std::max(r, height * 0.5f) : base;
    auto pc = view_.project(centre);
    if (!pc) return;
    float ppu = view_.pixelsPerUnit(pc->depth);
    float rp = r * ppu;
    if (capsule) {
        // Shadow on the ground, then the body as a standing pill seen from the camera.
        if (auto pg = view_.project(base)) {
            auto px = view_.project(base + eng::Vec3{r, 0, 0});
            auto pz = view_.project(base + eng::Vec3{0, 0, r});
            float rx = px ? std::hypot(px->x - pg->x, px->y - pg->y) : rp;
            float ry = pz ? std::hypot(pz->x - pg->x, pz->y - pg->y) : rp * 0.5f;
            painter_.fillEllipse({pg->x, pg->y}, rx * 1.05f, std::max(ry, 2.f) * 1.05f,
                                 withAlpha({0, 0, 0, 255}, 0.35f * m.alpha));
        }
        auto top = view_.project(base + eng::Vec3::up() * std::max(height - r, r));
        auto bottom = view_.project(base + eng::Vec3::up() * r);
        if (top && bottom) {
            painter_.line({bottom->x, bottom->y}, {top->x, top->y}, shade(c, 0.8f), 2 * rp);
            painter_.fillCircle({bottom->x, bottom->y}, rp, shade(c, 0.8f));
            painter_.fillCircle({top->x, top->y}, rp, c);
            painter_.strokeCircle({top->x, top->y}, rp, withAlpha(shade(c, 0.45f), 0.9f), 2.5f);
            pc = top;
        }
    } else {
        painter_.fillCircle({pc->x, pc->y}, rp, c);
        painter_.strokeCircle({pc->x, pc->y}, rp, withAlpha(shade(c, 0.45f), 0.9f), 2.5f);
    }
    // Label: the first line inside the token (its initial when the line is long), the full first
    // line and any further lines (e.g. the piece kind) under it.
    auto ls = lines(s.label);
    float bottomY = pc->y + rp;
    if (!s.label.empty() && !art_) {
        const std::string& first = ls[0];
        std::string inside = eng::utf8::length(first) <= 2 ? first : eng::utf8::prefix(first, 1);
        // Shadows only where a text stands on the busy board: each one is a second copy of the text.
        drawCaption(inside, pc->x, pc->y, std::clamp(rp * 0.95f, 10.f, 64.f), contrast(c), false);
        float cap = std::clamp(rp * 0.55f, 12.f, 30.f);
        float y = bottomY + cap * 0.7f;
        if (eng::utf8::length(first) > 2) {
            drawCaption(first, pc->x, y, cap, withAlpha({255, 255, 255, 255}, m.alpha));
            y += cap * 1.1f;
        }
        for (std::size_t i = 1; i < ls.size(); ++i, y += cap * 1.0f)
            drawCaption(ls[i], pc->x, y, cap * 0.85f, withAlpha({40, 40, 48, 255}, m.alpha), false);
    }
    if (s.barFraction >= 0)
        drawBar(pc->x, pc->y - rp - 16, std::max(rp * 2, 30.f), std::max(6.f, rp * 0.22f), s.barFraction,
                {80, 220, 90, 255}, m.alpha);
}

void WorldView::drawShape(const Item& it) {
    const eng::Object& o = *it.object;
    const eng::Shape& s = *it.shape;
    const Motion& m = it.motion;
    const eng::Transform& t = o.transform();
    switch (s.kind) {
    case eng::ShapeKind::Tile:
        // Tiles are inset a little: the background between them draws the board's grid.
        drawFlat(o, s, m, 0.05f, 0, false);
        return;
    case eng::ShapeKind::Quad:
        drawFlat(o, s, m, 0.18f, 0.02f, true);
        return;
    case eng::ShapeKind::Sphere:
    case eng::ShapeKind::Capsule:
        drawToken(o, s, m);
        return;
    case eng::ShapeKind::Box: {
        eng::Vec3 half = s.size * (0.5f * m.scale);
        eng::Vec3 centre = t.position() + m.offset;
        if (std::string_view pic = art_ ? artOf(o, true) : std::string_view{}; !pic.empty()) {
            // A castle or an obstacle: its picture standing on the box's floor, as wide as the box.
            if (drawArtStanding(pic, centre - eng::Vec3::up() * half.y, 2 * half.x, m)) {
                if (s.barFraction >= 0)
                    if (auto foot = view_.project(centre - eng::Vec3::up() * half.y)) {
                        float ppu = view_.pixelsPerUnit(foot->depth);
                        drawBar(foot->x, foot->y + 8, std::max(60.f, half.x * 2 * ppu * 0.6f), 10,
                                s.barFraction, {80, 220, 90, 255}, m.alpha);
                    }
                return;
            }
        }
        drawBox(centre, t.rotation(), half, tinted(toRgba(s.color, m.alpha), m));
        auto top = view_.project(centre + eng::Vec3::up() * half.y);
        if (!top) return;
        float ppu = view_.pixelsPerUnit(top->depth);
        // With art, names never stand over the board: they are shown on a tap, by the screen.
        if (!s.label.empty() && !art_)
            drawCaption(s.label, top->x, top->y, std::clamp(ppu * 0.35f, 14.f, 40.f), {255, 255, 255, 255});
        if (s.barFraction >= 0)
            drawBar(top->x, top->y - ppu * half.y - 24, std::max(60.f, half.x * 2 * ppu * 0.8f), 10,
                    s.barFraction, {80, 220, 90, 255}, m.alpha);
        return;
    }
    case eng::ShapeKind::Sprite: {
        auto p = view_.project(t.position() + m.offset);
        if (!p) return;
        float half = s.size.x * 0.5f * view_.pixelsPerUnit(p->depth) * m.scale;
        Rgba c = toRgba(s.color, m.alpha);
        painter_.fillRect(p->x - half, p->y - half, 2 * half, 2 * half, c);
        if (!s.label.empty())
            drawCaption(s.label, p->x, p->y, std::clamp(half * 0.6f, 12.f, 40.f), contrast(c));
        return;
    }
    case eng::ShapeKind::Bar: {
        auto p = view_.project(t.position() + m.offset);
        if (!p) return;
        float ppu = view_.pixelsPerUnit(p->depth);
        float w = std::max(20.f, s.size.x * ppu), h = std::max(6.f, s.size.y * ppu);
        drawBar(p->x, p->y - h / 2, w, h, s.barFraction < 0 ? 1 : s.barFraction, toRgba(s.color), m.alpha);
        if (!s.label.empty()) drawCaption(s.label, p->x, p->y - h - 12, 18, {255, 255, 255, 255});
        return;
    }
    case eng::ShapeKind::Label: {
        auto p = view_.project(t.position() + m.offset);
        if (!p) return;
        float size = std::clamp(s.size.y * view_.pixelsPerUnit(p->depth), 12.f, 80.f);
        drawCaption(s.label, p->x, p->y, size, toRgba(s.color, m.alpha));
        return;
    }
    case eng::ShapeKind::None:
        return;
    }
}

void WorldView::drawFallback(const Item& it) {
    const eng::Object& o = *it.object;
    const eng::Transform& t = o.transform();
    const Motion& m = it.motion;
    switch (it.source) {
    case FromRenderer: {
        if (std::string_view pic = art_ ? artOf(o, false) : std::string_view{}; !pic.empty()) {
            eng::Vec3 sc = t.lossyScale();
            if (drawArtStanding(pic, t.position(), std::max(std::fabs(sc.x), 0.2f), m)) return;
        }
        auto* r = o.getComponent<eng::Renderer>();
        eng::Color c = r->materials.empty() ? eng::Color::white() : r->materials[0].color;
        eng::Vec3 sc = t.lossyScale();
        eng::Vec3 half{std::fabs(sc.x) * 0.5f, std::fabs(sc.y) * 0.5f, std::fabs(sc.z) * 0.5f};
        if (auto* col = o.getComponent<eng::Collider>(); col && col->kind == eng::ColliderKind::Box)
            half = eng::scale(col->size, half);
        drawBox(t.position() + m.offset, t.rotation(), half * m.scale, toRgba(c, m.alpha));
        return;
    }
    case FromCollider: {
        auto* c = o.getComponent<eng::Collider>();
        eng::Aabb b = c->bounds();
        eng::Vec3 corner[8];
        for (int i = 0; i < 8; ++i)
            corner[i] = {(i & 4) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y,
                         (i & 1) ? b.max.z : b.min.z};
        static constexpr int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                             {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        for (auto& e : edges) {
            auto a = view_.project(corner[e[0]]), z = view_.project(corner[e[1]]);
            if (a && z) painter_.line({a->x, a->y}, {z->x, z->y}, {200, 210, 230, 90}, 1.5f);
        }
        return;
    }
    case FromWorldText: {
        auto* wt = o.getComponent<eng::WorldText>();
        // A text on a floating bar (a unit's level badge) is not drawn: on a full board it would run
        // into the bars beside it, and the level is on the panel when the unit is tapped.
        if (it.underWidget) return;
        auto p = view_.project(t.position() + m.offset);
        if (!p) return;
        float size = std::clamp(wt->characterSize * 0.35f * view_.pixelsPerUnit(p->depth), 14.f, 72.f);
        drawCaption(wt->text, p->x, p->y, size, toRgba(wt->color, m.alpha));
        return;
    }
    case FromParticles: {
        auto p = view_.project(t.position() + m.offset);
        if (!p) return;
        float ppu = view_.pixelsPerUnit(p->depth);
        float phase = std::fmod(world_ ? world_->time() : 0.f, 0.6f) / 0.6f;
        float rad = (0.2f + 0.5f * phase) * ppu;
        Rgba c{255, 170, 60, std::uint8_t(220 * (1 - phase))};
        for (int i = 0; i < 8; ++i) {
            float a = eng::kPi * 2 * i / 8;
            painter_.fillCircle({p->x + std::cos(a) * rad, p->y + std::sin(a) * rad},
                                std::max(3.f, 0.06f * ppu), c);
        }
        return;
    }
    default:
        return;
    }
}

// Images and texts outside the screen canvases (a unit's health bar, a castle's canvas in the scene)
// float above their object, facing the camera: a filled image as a bar's fill, any other image as its
// back, a text over it.
void WorldView::drawWidget(const Item& it) {
    const eng::Object& o = *it.object;
    const float lift = it.onWorldCanvas ? 1.6f : 1.4f;
    auto p = view_.project(o.transform().position() + it.motion.offset + eng::Vec3::up() * lift);
    if (!p) return;
    float ppu = view_.pixelsPerUnit(p->depth);
    float w = (it.onWorldCanvas ? 2.4f : 0.9f) * ppu, h = std::max(6.f, 0.13f * ppu);
    if (it.source == FromWorldUiText) {
        const auto* t = o.getComponent<eng::Text>();
        drawCaption(t->plainText(), p->x, p->y - h - 8, std::clamp(0.3f * ppu, 14.f, 36.f),
                    withAlpha(toRgba(t->color), it.motion.alpha));
        return;
    }
    const auto* img = o.getComponent<eng::Image>();
    Rgba c = toRgba(img->color, it.motion.alpha);
    if (img->filled) {
        float f = std::clamp(img->fillAmount(), 0.f, 1.f);
        Rgba fill = (c.r > 240 && c.g > 240 && c.b > 240) ? (f > 0.5f    ? Rgba{80, 220, 90, 255}
                                                             : f > 0.25f ? Rgba{235, 190, 50, 255}
                                                                         : Rgba{230, 70, 60, 255})
                                                          : c;
        painter_.fillRect(p->x - w / 2, p->y - h / 2, w * f, h, withAlpha(fill, it.motion.alpha));
    } else {
        painter_.fillRect(
            p->x - w / 2 - 2, p->y - h / 2 - 2, w + 4, h + 4,
            withAlpha({15, 15, 18, 255}, it.motion.alpha < 0.999f ? 0.8f * it.motion.alpha : 1.f));
    }
}

void WorldView::drawUi(const eng::Object& o) {
    if (!o.activeInHierarchy()) return;
    const float sh = float(world_->device().screenHeight);
    eng::Rect r = eng::screenRectOf(o);
    float x = r.x, y = sh - (r.y + r.h), w = r.w, h = r.h; // top-left origin
    bool drew = false;
    bool hasTextChild = false;
    for (int i = 0; i < o.childCount(); ++i)
        if (auto* c = o.child(i); c && c->getComponent<eng::Text>()) hasTextChild = true;

    if (auto* img = o.getComponent<eng::Image>(); img && img->isEnabled() && art_) {
        // With art: the sprite's picture, a button's face, or a plain area; never a name.
        Rgba c = toRgba(img->color);
        if (c.a > 0) {
            if (!img->sprite.empty()) {
                if (img->filled) {
                    const float f = std::clamp(img->fillAmount(), 0.f, 1.f);
                    painter_.pushClip(x, y, w * f, h);
                    drew = painter_.picture(*art_, img->sprite, x, y, w, h, c, img->preserveAspect);
                    painter_.popClip();
                } else {
                    drew = painter_.picture(*art_, img->sprite, x, y, w, h, c, img->preserveAspect);
                }
                if (!drew) {
                    // No art for the name: a warning stripe (the name stays in the book's missing list
                    // for the tests), never the name.
                    painter_.fillRect(x, y, w, h, {200, 0, 160, 200});
                    drew = true;
                }
            } else if (o.getComponent<eng::Button>() && !img->filled) {
                drawArtButtonFace(x, y, w, h, c);
                drew = true;
            } else if (img->filled) {
                painter_.fillRect(x, y, w, h, withAlpha(shade(c, 0.35f), 0.6f));
                painter_.fillRect(x, y, w * std::clamp(img->fillAmount(), 0.f, 1.f), h, c);
                drew = true;
            } else {
                painter_.fillRect(x, y, w, h, c);
                drew = true;
            }
        }
    } else if (auto* img = o.getComponent<eng::Image>(); img && img->isEnabled()) {
        Rgba c = toRgba(img->color);
        if (!img->sprite.empty()) c = multiply(c, spriteTint(img->sprite));
        if (c.a > 0) {
            if (img->filled) {
                painter_.fillRect(x, y, w, h, withAlpha(shade(c, 0.35f), 0.6f));
                painter_.fillRect(x, y, w * std::clamp(img->fillAmount(), 0.f, 1.f), h, c);
            } else {
                painter_.fillRect(x, y, w, h, c);
            }
            drew = true;
        }
    }
    if (auto* sh = o.getComponent<eng::Shape>(); sh && sh->isEnabled() && sh->kind != eng::ShapeKind::None) {
        // A hint on a screen element: a notice's label, or a plain coloured area.
        if (sh->kind == eng::ShapeKind::Label) {
            TextStyle st;
            st.size = std::max(40.f, sh->size.y > 1 ? sh->size.y : 0.f);
            st.color = toRgba(sh->color);
            st.shadow = true;
            painter_.fillRect(x + w / 2 - 400, y + h / 2 - st.size, 800, st.size * 2, {10, 12, 18, 170});
            painter_.text(sh->label, x + w / 2 - 400, y + h / 2 - st.size, 800, st.size * 2, st);
        } else {
            painter_.fillRect(x, y, w, h, toRgba(sh->color));
        }
        drew = true;
    }
    if (auto* b = o.getComponent<eng::Button>(); b && b->isEnabled()) {
        const eng::Input& in = world_->input();
        eng::Vec2 pp = in.pointerPosition();
        bool pressed = b->interactable && in.pointerHeld() && r.contains(pp);
        if (!art_) painter_.strokeRect(x, y, w, h, {255, 255, 255, 150}, 3);
        if (pressed) painter_.fillRect(x, y, w, h, {0, 0, 0, 70});
        if (!b->interactable) painter_.fillRect(x, y, w, h, {60, 60, 60, 140});
        drew = true;
    }
    if (auto* f = o.getComponent<eng::InputField>(); f && f->isEnabled()) {
        const auto* back = o.getComponent<eng::Image>();
        if (!back) painter_.fillRect(x, y, w, h, {245, 245, 245, 255});
        painter_.strokeRect(x, y, w, h, f->focused() ? Rgba{70, 150, 255, 255} : Rgba{120, 120, 130, 255},
                            f->focused() ? 4 : 2);
        if (!hasTextChild) {
            std::string shown = f->text();
            if (f->contentType == eng::InputField::Content::Password)
                shown = std::string(eng::utf8::length(shown), '*');
            if (f->focused()) shown += composition_ + "|";
            TextStyle st;
            st.size = std::clamp(h * 0.45f, 14.f, 60.f);
            st.h = HAlign::Left;
            st.richText = false; // typed text is shown as typed
            st.keepEnd = true;   // the end, where typing goes on, stays in view
            // Dark words on a light field, light ones on a dark field; a hint (placeholder) is fainter.
            Rgba ground = back ? toRgba(back->color) : Rgba{245, 245, 245, 255};
            if (back && art_ && !back->sprite.empty())
                if (auto m = art_->middleColour(back->sprite))
                    ground = multiply(ground, {m->r, m->g, m->b, 255});
            const bool dark = lightness(ground) < 128;
            const bool hint = shown.empty() || shown == "|";
            st.color = dark ? (hint ? Rgba{170, 176, 190, 255} : Rgba{246, 246, 250, 255})
                            : (hint ? Rgba{150, 150, 150, 255} : Rgba{25, 25, 30, 255});
            if (f->text().empty() && !f->focused()) shown = f->placeholder;
            // Typed text never runs past the field (under a button beside it).
            painter_.pushClip(x + 4, y, w - 8, h);
            painter_.text(shown, x + 12, y, w - 24, h, st);
            painter_.popClip();
        }
        drew = true;
    }
    if (auto* s = o.getComponent<eng::Slider>(); s && s->isEnabled()) {
        float v = std::clamp(s->normalizedValue(), 0.f, 1.f);
        float th = std::max(6.f, h * 0.3f);
        painter_.fillRect(x, y + (h - th) / 2, w, th, {60, 64, 72, 255});
        painter_.fillRect(x, y + (h - th) / 2, w * v, th, {90, 180, 255, 255});
        painter_.fillCircle({x + w * v, y + h / 2}, std::max(th, h * 0.4f), {240, 240, 245, 255});
        drew = true;
    }
    if (auto* tg = o.getComponent<eng::Toggle>(); tg && tg->isEnabled() && o.childCount() == 0) {
        float side = std::min(w, h) * 0.8f;
        painter_.strokeRect(x + 4, y + (h - side) / 2, side, side, {230, 230, 235, 255}, 3);
        if (tg->isOn())
            painter_.fillRect(x + 4 + side * 0.25f, y + (h - side) / 2 + side * 0.25f, side * 0.5f,
                              side * 0.5f, {90, 200, 120, 255});
        drew = true;
    }
    if (auto* t = o.getComponent<eng::Text>(); t && t->isEnabled()) {
        TextStyle st;
        st.size = float(std::max(1, t->fontSize));
        st.color = toRgba(t->gradient.on ? t->gradient.top : t->color);
        st.h = t->align == eng::Text::Align::Left    ? HAlign::Left
               : t->align == eng::Text::Align::Right ? HAlign::Right
                                                     : HAlign::Center;
        st.wrap = true;
        st.shadow = t->outline;
        st.richText = t->richText;
        painter_.text(t->text, x, y, w, h, st);
        drew = true;
    }
    if (auto* cv = o.getComponent<eng::CameraView>(); cv && cv->isEnabled())
        if (const eng::Object* co = cv->camera.get())
            if (auto* camera = co->getComponent<eng::Camera>()) {
                drawCameraView(o, *camera);
                drew = true;
            }
    if (drew) ++uiItems_;

    auto* sv = o.getComponent<eng::ScrollView>();
    bool clip = sv && sv->isEnabled();
    if (clip) painter_.pushClip(x, y, w, h);
    for (int i = 0; i < o.childCount(); ++i)
        if (const eng::Object* c = o.child(i)) drawUi(*c);
    if (clip) painter_.popClip();
}

// The picture an object's renderer names: its material's texture when that has art (a unit's cloth
// for its side), else its mesh; with `children`, also the first child's renderer (a unit's skin under
// its body). A variant for the animator's state wins ("Board/House@Hit").
std::string_view WorldView::artOf(const eng::Object& o, bool children) const {
    if (!art_) return {};
    const ArtCatalogue& cat = art_->catalogue();
    auto of = [&](const eng::Object& x) -> std::string_view {
        auto* r = x.getComponent<eng::Renderer>();
        if (!r) return {};
        const eng::Animator* a = animatorOf(x);
        const std::string_view state = a ? std::string_view(a->currentState()) : std::string_view{};
        std::string_view n;
        if (!r->materials.empty() && !r->materials[0].mainTexture.empty()) {
            n = cat.resolve(r->materials[0].mainTexture, state);
            if (n.empty()) art_->noteMissing(r->materials[0].mainTexture);
        }
        if (n.empty() && !r->mesh.empty()) {
            n = cat.resolve(r->mesh, state);
            if (n.empty()) art_->noteMissing(r->mesh);
        }
        return n;
    };
    if (auto n = of(o); !n.empty()) return n;
    if (children)
        for (int i = 0; i < o.childCount(); ++i)
            if (const eng::Object* c = o.child(i); c && c->activeInHierarchy())
                if (auto n = of(*c); !n.empty()) return n;
    return {};
}

bool WorldView::drawArtStanding(std::string_view name, eng::Vec3 foot, float widthUnits, const Motion& m) {
    auto p = view_.project(foot + m.offset);
    if (!p) return false;
    const float ppu = view_.pixelsPerUnit(p->depth);
    const float w = widthUnits * ppu * m.scale, h = w / std::max(0.05f, art_->aspect(name));
    if (h > tooTall()) return true; // at the camera (a falling capsule passing it): seen from inside
    return painter_.picture(*art_, name, p->x - w / 2, p->y - h * 0.92f, w, h,
                            withAlpha({255, 255, 255, 255}, m.alpha));
}

// A unit: its side's frame standing on its tile (red a disc, blue a shield, so the sides differ by
// shape as well as colour), the toy's figure in it, the piece's kind in a corner and its health bar
// under it. The side comes from the hint's colour, the kind from its label's second line.
bool WorldView::drawArtToken(const eng::Object& o, const eng::Shape& s, const Motion& m) {
    const std::string_view figure = artOf(o, true);
    if (figure.empty() || s.kind != eng::ShapeKind::Capsule) return false;
    const eng::Transform& t = o.transform();
    const eng::Vec3 base = t.position() + m.offset;
    auto pg = view_.project(base);
    if (!pg) return false;
    const float ppu = view_.pixelsPerUnit(pg->depth);
    const float r = 0.5f * std::max(s.size.x, s.size.z) * m.scale * ppu;
    const Rgba side = toRgba(s.color, m.alpha);
    const bool red = side.r >= side.b;
    const float alpha = std::clamp(m.alpha, 0.f, 1.f);
    const Rgba fade = withAlpha({255, 255, 255, 255}, alpha);
    // Shadow on the ground.
    painter_.fillEllipse({pg->x, pg->y}, r * 1.1f, std::max(r * 0.45f, 2.f),
                         withAlpha({0, 0, 0, 255}, 0.3f * alpha));
    const float d = r * 2.9f;
    if (d > tooTall()) return true; // at the camera: seen from inside, nothing of it shows as a figure
    const float top = pg->y - d * 0.98f;
    painter_.picture(*art_, red ? "Token/Red" : "Token/Blue", pg->x - d / 2, top, d, d, fade);
    painter_.picture(*art_, figure, pg->x - d * 0.42f, top + d * 0.06f, d * 0.84f, d * 0.84f, fade);
    if (m.tintAmount > 0) {
        // A hit flashes: the figure's frame lit in the flash's colour.
        Rgba flash = m.tint;
        flash.a = std::uint8_t(std::clamp(m.tintAmount * 150.f * alpha, 0.f, 255.f));
        painter_.fillCircle({pg->x, top + d / 2}, d * 0.42f, flash);
    }
    const auto nl = s.label.find('\n');
    if (nl != std::string::npos) {
        std::string glyph = "Glyph/";
        glyph.append(s.label, nl + 1, s.label.find('\n', nl + 1) - nl - 1);
        if (art_->has(glyph)) {
            const float g = d * 0.4f;
            painter_.picture(*art_, glyph, pg->x + d / 2 - g * 0.85f, top - g * 0.1f, g, g, fade);
        }
    }
    if (s.barFraction >= 0)
        drawBar(pg->x, pg->y + 6, std::max(d * 0.8f, 30.f), std::max(6.f, r * 0.2f), s.barFraction,
                {80, 220, 90, 255}, m.alpha);
    return true;
}

float WorldView::tooTall() const {
    return view_.screenH * view_.viewH * 1.5f;
}

void WorldView::drawArtButtonFace(float x, float y, float w, float h, Rgba c) {
    if (!painter_.picture(*art_, "UI/button", x, y, w, h, c)) painter_.fillRect(x, y, w, h, c);
}

} // namespace front
