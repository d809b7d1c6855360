#include "frontend/screen_check.h"

#include "engine/presentation.h"
#include "engine/ui.h"
#include "engine/world.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <thread>

namespace front {

namespace {

constexpr float kFrame = 1.f / 60;
// How long one frame of input waits at a held tick gate (a relayed battle waiting for the other
// player's word) before it goes on without its tick: far above a slow relay's round trip, well below
// the tests' own time limits, so a room that never answers still ends in a failed wait, not a hang.
constexpr std::chrono::seconds kGateWait{10};
// A picture at least this opaque hides what lies beneath it.
constexpr float kOpaque = 0.9f;

// The active objects on the active screen canvases, parents before children.
void onScreenCanvases(eng::Object& o, bool underScreenCanvas, std::vector<eng::Object*>& out) {
    if (!o.activeInHierarchy()) return;
    if (auto* c = o.getComponent<eng::Canvas>(); c && c->isEnabled())
        underScreenCanvas = c->mode == eng::Canvas::Mode::Screen;
    if (underScreenCanvas) out.push_back(&o);
    for (int i = 0; i < o.childCount(); ++i)
        if (eng::Object* c = o.child(i)) onScreenCanvases(*c, underScreenCanvas, out);
}

void allActive(eng::Object& o, std::vector<eng::Object*>& out) {
    if (!o.activeInHierarchy()) return;
    out.push_back(&o);
    for (int i = 0; i < o.childCount(); ++i)
        if (eng::Object* c = o.child(i)) allActive(*c, out);
}

bool isAncestor(const eng::Object* a, const eng::Object* b) {
    for (const eng::Object* p = b ? b->parent() : nullptr; p; p = p->parent())
        if (p == a) return true;
    return false;
}

bool hasControls(const eng::Object& o) {
    for (int i = 0; i < o.childCount(); ++i) {
        const eng::Object* c = o.child(i);
        if (!c || !c->activeInHierarchy()) continue;
        if (auto* s = c->getComponent<eng::Selectable>(); s && s->isActiveAndEnabled() && s->interactable)
            return true;
        if (hasControls(*c)) return true;
    }
    return false;
}

std::string inQuotes(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// A text's drawn box in window pixels, as the painter places it in its rectangle.
struct TextBox {
    const eng::Object* object;
    SDL_FRect box;
    std::string text;
};

} // namespace

std::string objectPath(const eng::Object& o) {
    std::string path = o.name();
    for (const eng::Object* p = o.parent(); p; p = p->parent())
        path = p->name() + "/" + path;
    return path;
}

std::string describe(const std::vector<std::string>& problems) {
    std::string out;
    for (const auto& p : problems)
        out += p + "\n";
    return out;
}

ScreenSession::ScreenSession(eng::World& world, int width, int height, std::string font)
    : world_(world), width_(width), height_(height) {
    // Every error the game logs while the screen is up is a fault of the screen the check reports.
    logReceiver_ = world_.log().addReceiver([this](const eng::LogEntry& e) {
        if (e.kind == eng::LogKind::Error || e.kind == eng::LogKind::Assert ||
            e.kind == eng::LogKind::Exception)
            loggedErrors_.push_back(std::string(eng::logKindName(e.kind)) + ": " + e.message);
    });
    sdl_ = std::make_unique<SdlSession>(false);
    if (!sdl_->ok()) {
        error_ = sdl_->error();
        return;
    }
    std::string e;
    std::string path = findFont(font, defaultFontCandidates(), e);
    if (path.empty()) {
        error_ = e;
        return;
    }
    display_ = Display::openOffscreen(width, height, e);
    if (!display_) {
        error_ = e;
        return;
    }
    fonts_ = std::make_unique<FontSet>(path);
    painter_ = std::make_unique<Painter>(display_->renderer(), fonts_.get());
    painter_->fillDirectly(display_->frameSurface());
    if (ArtCatalogue::shipped().empty()) {
        error_ = ArtCatalogue::shippedError();
        return;
    }
    art_ = std::make_unique<ArtBook>(display_->renderer());
    view_ = std::make_unique<WorldView>(*painter_, art_.get());
    const auto& d = world.device();
    fit_ = fitCanvas(float(d.screenWidth), float(d.screenHeight), width, height);
}

ScreenSession::~ScreenSession() {
    world_.log().removeReceiver(logReceiver_);
    view_.reset();
    painter_.reset();
    fonts_.reset();
    display_.reset();
}

SurfacePtr ScreenSession::render() {
    const auto& d = world_.device();
    fit_ = fitCanvas(float(d.screenWidth), float(d.screenHeight), width_, height_);
    painter_->setFit(fit_);
    view_->draw(world_);
    return display_->capture();
}

SDL_Point ScreenSession::toWindow(eng::Vec2 p) const {
    return {int(std::lround(fit_.toWindowX(p.x))), int(std::lround(fit_.toWindowY(fit_.screenH - p.y)))};
}

void ScreenSession::send(const SDL_Event& e) {
    feed_.handle(e, world_, fit_, width_, height_);
}

void ScreenSession::frames(int n) {
    // Each frame runs its tick as the game's runner does, through the World's tick gate: a tick run
    // past it could run before a call the other player stamped for that tick has come. While the gate
    // holds, frames are drawn without a tick, a frame's time apart, until the room lets it through.
    using Clock = std::chrono::steady_clock;
    for (int i = 0; i < n; ++i) {
        const auto giveUp = Clock::now() + kGateWait;
        for (int ran = world_.advance(kFrame); ran == 0 && Clock::now() < giveUp; ran = world_.advance(0))
            std::this_thread::sleep_for(std::chrono::duration<float>(kFrame));
    }
}

void ScreenSession::click(eng::Vec2 screenPoint) {
    press(screenPoint);
    release();
}

void ScreenSession::hover(SDL_Point at) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = at.x;
    e.motion.y = at.y;
    send(e);
}

void ScreenSession::press(eng::Vec2 screenPoint) {
    held_ = toWindow(screenPoint);
    hover(held_);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = held_.x;
    e.button.y = held_.y;
    send(e);
    frames(1);
}

void ScreenSession::moveTo(eng::Vec2 screenPoint, int steps) {
    const SDL_Point from = held_, to = toWindow(screenPoint);
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        held_ = {from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = held_.x;
        e.motion.y = held_.y;
        e.motion.state = SDL_BUTTON_LMASK;
        send(e);
        frames(1);
    }
}

void ScreenSession::release() {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_RELEASED;
    e.button.x = held_.x;
    e.button.y = held_.y;
    send(e);
    frames(1);
}

void ScreenSession::wheel(eng::Vec2 screenPoint, int notches) {
    hover(toWindow(screenPoint));
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    send(e);
    frames(1);
}

void ScreenSession::click(const eng::Object& element) {
    click(eng::screenRectOf(element).center());
}

void ScreenSession::typeText(std::string_view utf8) {
    // A text-input event holds up to 31 bytes: longer text comes in pieces cut between characters.
    while (!utf8.empty()) {
        std::size_t n = std::min<std::size_t>(utf8.size(), SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
        while (n < utf8.size() && n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80)
            --n;
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::memcpy(e.text.text, utf8.data(), n);
        send(e);
        utf8.remove_prefix(n);
    }
    frames(1);
}

void ScreenSession::key(SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = k;
    send(e);
    frames(1);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    send(e);
    frames(1);
}

namespace {
// Whether `hit` lies on an open dialog drawn over `control`: one of hit's ancestors (not one of the
// control's) is a backdrop, a picture that takes the pointer without being a control, under `at`.
bool behindDialog(eng::Object& hit, eng::Object& control, eng::Vec2 at) {
    for (eng::Object* a = hit.parent(); a; a = a->parent()) {
        if (isAncestor(a, &control)) return false;
        auto* img = a->getComponent<eng::Image>();
        if (!img || !img->raycastTarget || a->getComponent<eng::PointerHandler>()) continue;
        const eng::Rect r = eng::screenRectOf(*a);
        if (at.x >= r.x && at.x <= r.x + r.w && at.y >= r.y && at.y <= r.y + r.h) return true;
    }
    return false;
}
} // namespace

std::vector<std::string> ScreenSession::check(const ScreenCheckOptions& opt,
                                              std::string_view screenshotName) {
    std::vector<std::string> problems;
    if (!ok()) return {"the screen could not be drawn: " + error_};
    SurfacePtr shot = render();
    if (opt.loggedErrorsFail)
        for (const std::string& e : loggedErrors_)
            problems.push_back("the game logged " + e);
    loggedErrors_.clear();
    if (!screenshotName.empty())
        if (const char* dir = std::getenv("TT_SCREENSHOT_DIR"); dir && *dir) {
            std::string e;
            if (!writePng(shot.get(), std::string(dir) + "/" + std::string(screenshotName), e))
                problems.push_back("the screenshot could not be written: " + e);
        }

    // Blank: hardly any colours.
    {
        std::set<std::uint32_t> colours;
        SDL_Surface* s = shot.get();
        for (int y = 0; y < s->h; y += 8)
            for (int x = 0; x < s->w; x += 8) {
                const auto* p = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
                colours.insert(std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]);
            }
        if (int(colours.size()) < opt.minColours)
            problems.push_back("the frame is blank (" + std::to_string(colours.size()) + " colours)");
    }

    std::vector<eng::Object*> ui;
    for (eng::Object* r : world_.roots())
        if (r) onScreenCanvases(*r, false, ui);
    const float sw = fit_.screenW, sh = fit_.screenH;
    auto& system = world_.service<eng::UiSystem>();

    // Active controls: inside the canvas and the first thing a tap at their centre reaches.
    for (eng::Object* o : ui) {
        eng::PointerHandler* handler = nullptr;
        for (int i = 0; i < o->componentCount() && !handler; ++i)
            if (auto* h = dynamic_cast<eng::PointerHandler*>(o->component(i)); h && h->isActiveAndEnabled())
                handler = h;
        if (!handler) continue;
        auto* sel = dynamic_cast<eng::Selectable*>(handler);
        auto* events = dynamic_cast<eng::PointerEvents*>(handler);
        if (!sel && !events) continue; // a scroll area's own handler, a drag target: not a control
        if (sel && !sel->interactable) continue;
        const eng::Rect r = eng::screenRectOf(*o);
        const std::string name = objectPath(*o);
        if (r.w < 1 || r.h < 1) {
            problems.push_back("control " + name + " has no size");
            continue;
        }
        if (r.x < -0.5f || r.y < -0.5f || r.x + r.w > sw + 0.5f || r.y + r.h > sh + 0.5f) {
            std::ostringstream m;
            m << "control " << name << " lies outside the canvas (" << r.x << ", " << r.y << ", " << r.w
              << " × " << r.h << ")";
            problems.push_back(m.str());
            continue;
        }
        eng::PointerHandler* top = system.handlerAt(r.center());
        if (top != handler) {
            eng::Object* hit = system.raycast(r.center());
            // Behind an open dialog: its backdrop takes the tap, and the dialog's own controls are on top
            // of it (those are checked in their turn). A backdrop with nothing on it would be a fault.
            if (hit && hit->activeInHierarchy() && !hit->getComponent<eng::PointerHandler>() &&
                !isAncestor(hit, o) && hasControls(*hit))
                continue;
            // Or one of the dialog's own controls happens to stand over it.
            if (hit && behindDialog(*hit, *o, r.center())) continue;
            problems.push_back("control " + name + " is covered at its centre by " +
                               (hit ? objectPath(*hit) : std::string("nothing that takes the tap")));
        }
    }

    // Texts: each fits its box, and no two run into each other. A text that a nearly opaque picture
    // drawn after it covers (a dialog's board, a full-screen page over the scene) is out of sight and
    // runs into nothing.
    std::vector<TextBox> boxes;
    const float scale = fit_.scale;
    auto outOfSight = [&](std::size_t index) {
        const eng::Object* text = ui[index];
        const eng::Vec2 centre = eng::screenRectOf(*text).center();
        for (std::size_t j = index + 1; j < ui.size(); ++j) {
            const eng::Object* over = ui[j];
            auto* img = over->getComponent<eng::Image>();
            if (!img || !img->isEnabled() || img->color.a < kOpaque || isAncestor(text, over)) continue;
            const eng::Rect r = eng::screenRectOf(*over);
            if (centre.x >= r.x && centre.x <= r.x + r.w && centre.y >= r.y && centre.y <= r.y + r.h)
                return true;
        }
        return false;
    };
    for (std::size_t index = 0; index < ui.size(); ++index) {
        eng::Object* o = ui[index];
        std::string shown;
        int size = 0;
        eng::Text::Align align = eng::Text::Align::Center;
        float pad = 0;
        if (auto* t = o->getComponent<eng::Text>(); t && t->isEnabled()) {
            shown = t->plainText();
            size = std::max(1, t->fontSize);
            align = t->align;
        } else if (auto* f = o->getComponent<eng::InputField>(); f && f->isEnabled()) {
            bool textChild = false;
            for (int i = 0; i < o->childCount(); ++i)
                textChild = textChild || o->child(i)->getComponent<eng::Text>();
            if (textChild) continue;
            eng::Rect r = eng::screenRectOf(*o);
            shown = f->text().empty() ? f->placeholder : f->text();
            size = int(std::clamp(r.h * 0.45f, 14.f, 60.f));
            align = eng::Text::Align::Left;
            pad = 12;
        }
        if (shown.empty() || shown.find_first_not_of(" \t\n") == std::string::npos) continue;
        const eng::Rect r = eng::screenRectOf(*o);
        const std::string name = objectPath(*o);
        const float bw = (r.w - 2 * pad) * scale, bh = r.h * scale;
        const int px = std::max(4, int(std::lround(size * scale)));
        TTF_Font* font = fonts_->at(px);
        if (!font) continue;
        // A word wider than the box is broken inside the word, or runs out of it.
        {
            std::istringstream words(shown);
            std::string word;
            while (words >> word) {
                int ww = 0, wh = 0;
                if (TTF_SizeUTF8(font, word.c_str(), &ww, &wh) == 0 && ww > bw + opt.textSlack) {
                    problems.push_back("text " + name + " " + inQuotes(shown) + ": the word " +
                                       inQuotes(word) + " is wider than its box");
                    break;
                }
            }
        }
        SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, shown.c_str(), SDL_Color{255, 255, 255, 255},
                                                        Uint32(std::max(8.f, bw)));
        if (!s) continue;
        const float tw = float(s->w), th = float(s->h);
        SDL_FreeSurface(s);
        if (th > bh + opt.textSlack)
            problems.push_back("text " + name + " " + inQuotes(shown) + " overflows its box (" +
                               std::to_string(int(th)) + " px high in " + std::to_string(int(bh)) + ")");
        const float bx = fit_.toWindowX(r.x + pad), by = fit_.toWindowY(sh - r.y - r.h);
        const float tx = align == eng::Text::Align::Left    ? bx
                         : align == eng::Text::Align::Right ? bx + bw - tw
                                                            : bx + (bw - tw) / 2;
        const float ty = by + (bh - th) / 2;
        // The ink sits inside the line box: a few pixels of it above and below are empty.
        const float inset = th * 0.12f;
        // Ink past the canvas's edge is cut off on a phone, whatever the box it sits in.
        const float left = fit_.toWindowX(0), right = fit_.toWindowX(sw);
        const float top = fit_.toWindowY(0), bottom = fit_.toWindowY(sh);
        const float inkW = std::min(tw, bw);
        if (tx < left - opt.textSlack || tx + inkW > right + opt.textSlack ||
            ty + inset < std::min(top, bottom) - opt.textSlack ||
            ty + th - inset > std::max(top, bottom) + opt.textSlack) {
            problems.push_back("text " + name + " " + inQuotes(shown) + " lies outside the canvas");
            continue;
        }
        if (!outOfSight(index))
            boxes.push_back({o, {tx, ty + inset, std::min(tw, bw), th - 2 * inset}, shown});
    }
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const TextBox &a = boxes[i], &b = boxes[j];
            if (isAncestor(a.object, b.object) || isAncestor(b.object, a.object)) continue;
            SDL_FRect cut;
            if (SDL_IntersectFRect(&a.box, &b.box, &cut) && cut.w > 2 && cut.h > 2) {
                std::ostringstream m;
                m << "texts " << objectPath(*a.object) << " " << inQuotes(a.text) << " and "
                  << objectPath(*b.object) << " " << inQuotes(b.text) << " overlap (" << cut.w << " × "
                  << cut.h << " px at " << cut.x << ", " << cut.y << ")";
                problems.push_back(m.str());
            }
        }

    // Pictures: every image and model shown names art that exists.
    std::vector<eng::Object*> all;
    for (eng::Object* r : world_.roots())
        if (r) allActive(*r, all);
    std::set<std::string> reported;
    for (eng::Object* o : all) {
        auto ask = [&](const std::string& name, const char* what) {
            if (name.empty() || opt.hasArt(name) || !reported.insert(name).second) return;
            problems.push_back(std::string(what) + " " + objectPath(*o) + ": no art for " + inQuotes(name));
        };
        if (auto* img = o->getComponent<eng::Image>(); img && img->isEnabled()) ask(img->sprite, "image");
        if (auto* rd = o->getComponent<eng::Renderer>(); rd && rd->isEnabled() && rd->visible)
            ask(rd->mesh, "model");
    }
    return problems;
}

} // namespace front
