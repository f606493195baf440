/*
 * Draws a timed full-screen presentation and reports how it ended. Show builds the canvas and
 * hands its parts to a VideoPresenter, whose Update advances the clock and whose Apply sets the
 * look from it. Time running out, a skip or destruction from outside each lead to Report, which
 * posts the caller's `done` to the main thread. Service and presenter point at each other, and
 * whichever ends first clears the other's link. A shared flag marks the service busy from Show
 * until just before `done` runs.
 */
#include "engine/services/ScreenRewardedVideo.h"

#include "engine/core/Behaviour.h"
#include "engine/core/EngineContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/platform/Backend.h"
#include "engine/platform/InputHandlers.h"
#include "engine/time/MainThread.h"
#include "engine/time/Time.h"
#include "engine/ui/Build.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>

namespace engine {
namespace {

constexpr Color kBackdrop{0.02f, 0.025f, 0.05f, 1.0f};
constexpr Color kChip{1.0f, 1.0f, 1.0f, 0.10f};
constexpr Color kTag = Color::FromBytes(255, 204, 64);
constexpr Color kBar{1.0f, 1.0f, 1.0f, 0.14f};
constexpr Color kFill = Color::FromBytes(255, 204, 64);
constexpr Color kSkip{0.10f, 0.11f, 0.15f, 0.92f};
constexpr float kPi = 3.14159265f;

// The card's colours drift through these, one step every few seconds.
constexpr std::array<Color, 4> kCardColors = {Color::FromBytes(58, 86, 214), Color::FromBytes(132, 62, 200),
                                               Color::FromBytes(214, 70, 110), Color::FromBytes(36, 150, 170)};

// Linear in each channel, alpha included. `t` is not clamped, so callers keep it within 0 to 1.
Color Mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// "{0}" of `format` replaced by `seconds`.
void FormatCountdown(const std::string& format, int seconds, std::string& out) {
    out.clear();
    const std::string value = std::to_string(seconds);
    std::size_t from = 0;
    // The search goes on in `format`, past the marker, so inserted digits are not scanned again.
    // "Reward in {0}s" with 3: the marker is at 10, "Reward in " and "3" are appended, and `from`
    // becomes 13, leaving "s" for the tail.
    for (std::size_t at = format.find("{0}"); at != std::string::npos; at = format.find("{0}", from)) {
        out.append(format, from, at - from);
        out += value;
        from = at + 3;
    }
    // Without a marker `from` is still 0, and this copies the whole format.
    out.append(format, from, std::string::npos);
}

Label& Text(GameObject& parent, std::string name, const ui::Layout& layout, std::string_view text, float size,
            Color color, TextAlign align) {
    Label& label = ui::MakeLabel(parent, std::move(name), layout, text, size);
    label.color = color;
    label.SetAlignment(align);
    label.SetWrap(false);
    // Labels let touches through, so the text over a control does not take its presses.
    label.raycastTarget = false;
    auto& shadow = label.gameObject().AddComponent<Outline>();
    shadow.effectColor = Color{0.0f, 0.0f, 0.0f, 0.7f};
    shadow.effectDistance = {2.0f, -2.0f};
    shadow.shadowOnly = true;
    return label;
}

// A rounded panel (radius < 0: a pill), or a plain one with radius 0.
Image& Plate(GameObject& parent, std::string name, const ui::Layout& layout, Color color, float radius = 0.0f) {
    Image& image = ui::MakeImage(parent, std::move(name), layout, color);
    image.raycastTarget = false;
    if (radius != 0.0f) {
        // A pill's radius is half the shorter side: 150 by 60 gives 30. This needs a real size, so
        // the stretched plates keep radius 0 and get their sprites from Show.
        const glm::vec2 size = image.rectTransform()->size();
        ui::Round(image, radius < 0.0f ? 0.5f * std::min(size.x, size.y) : radius, 0.15f);
    }
    return image;
}

}  // namespace

namespace detail {

// The presentation on screen: animates the card, counts down, shows the skip control, and ends.
class VideoPresenter : public Behaviour {
public:
    // Null once the result has been reported or the service has gone, so there is nobody left to
    // tell.
    ScreenRewardedVideo* owner = nullptr;
    float duration = 5.0f;
    float skipAfter = 2.0f;
    std::string countdownFormat;

    Ref<RectTransform> card;
    Ref<Image> cardFace;
    Ref<Image> glow;
    Ref<RectTransform> shine;
    std::array<Ref<RectTransform>, 3> dots;
    Ref<Label> countdown;
    Ref<GameObject> skipButton;
    Ref<Image> progress;

    void End(VideoResult result) {
        if (ended_) return;
        // Set before Destroy, so that OnDestroy does not report Failed on top of this result.
        ended_ = true;
        // The link is cleared before the call, so the service hears from this presenter once.
        if (ScreenRewardedVideo* service = std::exchange(owner, nullptr)) service->Report(result);
        Object::Destroy(gameObject());
    }
    // The service goes away while the presentation runs: it ends without a report.
    void Detach() {
        owner = nullptr;
        if (!ended_) {
            ended_ = true;
            Object::Destroy(gameObject());
        }
    }

protected:
    void Start() override {
        // Sets the look for time 0, including the first countdown text, which Show leaves empty.
        Apply();
        // The handler holds a Ref and looks the presenter up at each event, instead of relying on
        // a raw `this`.
        Ref<VideoPresenter> self = this;
        keys_ = gameObject().scene().system().context().input->Add([self](const InputEvent& e) {
            VideoPresenter* p = self.get();
            // Escape follows the skip button: until Apply has activated it, the key does nothing.
            if (p && e.type == InputEventType::KeyDown && e.key == Key::Escape && p->skipButton &&
                p->skipButton->activeSelf())
                p->End(VideoResult::Skipped);
        });
    }
    void Update() override {
        elapsed_ += Time::unscaledDeltaTime();
        if (elapsed_ >= duration) {
            // Clamped so that the last look is exact: the bar is full and the countdown reads 0,
            // even if a long frame overshot the end.
            elapsed_ = duration;
            Apply();
            End(VideoResult::Finished);
            return;
        }
        Apply();
    }
    void OnDestroy() override {
        // Still 0 if Start never ran, when there is no handler to remove.
        if (keys_) gameObject().scene().system().context().input->Remove(keys_);
        // Not ended here means that something other than End or Detach destroyed the object, so
        // the viewer's result is Failed.
        if (!ended_) {
            ended_ = true;
            if (ScreenRewardedVideo* service = std::exchange(owner, nullptr)) service->Report(VideoResult::Failed);
        }
    }

private:
    // The look at the time watched so far.
    void Apply() {
        const float t = elapsed_;
        const float appear = std::min(t / 0.35f, 1.0f);                   // the card grows in
        // Fast at first, then slowing: halfway through the 0.35 s, `appear` is 0.5 and `ease`
        // 0.75, so the card is at 0.955 of its size before the pulse.
        const float ease = 1.0f - (1.0f - appear) * (1.0f - appear);
        const float pulse = 1.0f + 0.015f * std::sin(t * 2.0f * kPi * 0.8f);
        if (card) card->SetSizeDelta(glm::vec2(1100.0f, 560.0f) * (0.82f + 0.18f * ease) * pulse);
        // One colour step lasts 2.5 s. At 6 s the phase is 2.4, which mixes colours 2 and 3 at
        // 0.4; the modulo leads the last colour back to the first.
        const float phase = t / 2.5f;
        const auto step = static_cast<std::size_t>(phase);
        const Color tone = Mix(kCardColors[step % kCardColors.size()], kCardColors[(step + 1) % kCardColors.size()],
                               phase - static_cast<float>(step));
        if (cardFace) cardFace->color = tone;
        if (glow) glow->color = Mix(tone, Color::white, 0.35f).WithAlpha(0.45f + 0.2f * std::sin(t * 2.0f * kPi * 0.5f));
        if (shine) {
            // Runs from 0 to 1 every 1.8 s. The light is 110 wide and the full card 1100, so at
            // -800 and 800 it lies outside the face, and the mask hides the jump back.
            const float sweep = std::fmod(t, 1.8f) / 1.8f;                // a light sweeps the card
            shine->SetAnchoredPosition({-800.0f + 1600.0f * sweep, 0.0f});
        }
        for (std::size_t i = 0; i < dots.size(); ++i) {
            if (!dots[i]) continue;
            // The absolute value turns each sine wave into two hops, and the 0.7 offset per dot
            // makes them follow one another. Dots sit at x -70, 0 and 70, with y between 40 and
            // 76.
            const float bounce = std::abs(std::sin(t * 2.0f * kPi * 0.9f + static_cast<float>(i) * 0.7f));
            dots[i]->SetAnchoredPosition({(static_cast<float>(i) - 1.0f) * 70.0f, 40.0f + 36.0f * bounce});
        }
        // Rounds up, so 2.3 s left shows 3. The small subtraction keeps float error from showing a
        // second too many: 3.00005 left still shows 3, not 4.
        const int left = static_cast<int>(std::ceil(duration - t - 1e-4f));
        // The text is rebuilt only when the whole second changes, not on every frame.
        if (countdown && left != shownSeconds_) {
            shownSeconds_ = left;
            FormatCountdown(countdownFormat, std::max(left, 0), text_);
            countdown->SetText(text_);
        }
        // A zero duration counts as full, which avoids dividing by zero.
        if (progress) progress->SetFillAmount(duration > 0.0f ? t / duration : 1.0f);
        if (skipButton && !skipButton->activeSelf() && t >= skipAfter) skipButton->SetActive(true);
    }

    float elapsed_ = 0.0f;
    // Lies below any countdown value, so the first Apply writes the text.
    int shownSeconds_ = -1;
    int keys_ = 0;
    bool ended_ = false;
    std::string text_;
};

}  // namespace detail

ScreenRewardedVideo::ScreenRewardedVideo(ScreenVideoOptions options) : options_(std::move(options)) {}

ScreenRewardedVideo::~ScreenRewardedVideo() {
    // Cuts the presenter's link back, so its later OnDestroy does not call into a destroyed
    // service.
    if (detail::VideoPresenter* p = presenter_.get()) p->Detach();
}

bool ScreenRewardedVideo::Serves(std::string_view placement) const {
    return std::find(options_.placements.begin(), options_.placements.end(), placement) != options_.placements.end();
}

bool ScreenRewardedVideo::IsReady(std::string_view placement) const {
    // An engine must be running as well, since Show builds its objects in a scene.
    return !*showing_ && Serves(placement) && EngineContext::current() != nullptr;
}

void ScreenRewardedVideo::Report(VideoResult result) {
    // Report comes from a presenter that is ending, so the destructor must not reach for it any
    // more.
    presenter_ = nullptr;
    std::function<void(VideoResult)> done = std::move(done_);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly.
    done_ = nullptr;
    // The service may be replaced before the report runs: the flag outlives it.
    std::shared_ptr<bool> showing = showing_;
    // The flag stays true until the posted call runs, so a Show made in between is refused. It is
    // cleared before `done`, which may therefore start the next video.
    const bool posted = MainThread::Post([showing, result, done = std::move(done)] {
        *showing = false;
        if (done) done(result);
    });
    // No posted call will clear the flag in this case, so it is cleared here; otherwise the
    // service would stay busy for good.
    if (!posted) *showing = false;
}

void ScreenRewardedVideo::Show(std::string_view placement, std::function<void(VideoResult)> done) {
    // The same conditions as IsReady, written out so that the warning can name the one that
    // failed. `done_` is not touched on this path, because it may belong to the presentation on
    // screen.
    if (*showing_ || !Serves(placement) || !EngineContext::current()) {
        Log::Warning("Rewarded video: nothing to show for placement '{}' ({})", placement,
                     !Serves(placement) ? "not a placement served" : *showing_ ? "a video is already on screen" : "no engine");
        MainThread::Post([done = std::move(done)] {
            if (done) done(VideoResult::Failed);
        });
        return;
    }
    ++shown_;
    *showing_ = true;
    done_ = std::move(done);

    const ScreenVideoOptions& o = options_;
    const VideoScreenTexts& texts = o.texts;
    Scene& scene = SceneManager::persistentScene();
    GameObject& root = ui::MakeCanvas(scene, "RewardedVideo");
    root.GetComponent<Canvas>()->sortingOrder = o.sortingOrder;

    Image& backdrop = ui::MakeImage(root, "Backdrop", {.anchor = Anchor::Stretch, .size = {0.0f, 0.0f}}, kBackdrop);
    backdrop.raycastTarget = true;
    GameObject& b = backdrop.gameObject();

    Plate(b, "TagBack", {.anchor = Anchor::TopLeft, .pos = {40.0f, -36.0f}, .size = {150.0f, 60.0f}}, kTag, -1.0f);
    Label& tag = Text(b, "Tag", {.anchor = Anchor::TopLeft, .pos = {40.0f, -36.0f}, .size = {150.0f, 60.0f}}, texts.tag,
                      34.0f, Color::FromBytes(30, 24, 8), TextAlign::MiddleCenter);
    tag.gameObject().GetComponent<Outline>()->SetEnabled(false);   // dark text on the yellow tag
    Plate(b, "CountdownBack", {.anchor = Anchor::TopRight, .pos = {-40.0f, -36.0f}, .size = {340.0f, 60.0f}}, kChip, -1.0f);
    Label& countdown = Text(b, "Countdown", {.anchor = Anchor::TopRight, .pos = {-40.0f, -36.0f}, .size = {340.0f, 60.0f}},
                            "", 32.0f, Color::white, TextAlign::MiddleCenter);

    // The card: a glow behind it, its face, a light sweeping across (clipped to the face), three
    // bouncing orbs and the two lines.
    GameObject& cardRoot = ui::MakeRect(b, "Card", {.anchor = Anchor::Center, .pos = {0.0f, 20.0f}, .size = {1100.0f, 560.0f}});
    // A stretched size is added to the parent's: 1100 by 560 plus 90 each way gives the 1190 by
    // 650 of the sprite below, a rim of 45 on every side.
    Image& glow = Plate(cardRoot, "Glow", {.anchor = Anchor::Stretch, .size = {90.0f, 90.0f}}, kCardColors[0]);
    glow.SetSprite(ui::RoundedRect({1190, 650}, 90.0f, 0.0f, 48.0f));   // a soft halo in the card's colour
    Image& face = Plate(cardRoot, "Face", {.anchor = Anchor::Stretch, .size = {0.0f, 0.0f}}, kCardColors[0]);
    face.SetSprite(ui::RoundedRect({1100, 560}, 44.0f, 0.35f));   // shaded towards the bottom
    // The mask cuts to a rectangle, not to the rounded shape. At full card size the 460-high light
    // leaves 50 above and below, more than the corner radius of 44.
    face.gameObject().AddComponent<RectMask>();
    // The light's sweep stays clear of the round corners.
    Image& shine = Plate(face.gameObject(), "Shine", {.anchor = Anchor::Center, .size = {110.0f, 460.0f}},
                         Color{1.0f, 1.0f, 1.0f, 0.14f}, 20.0f);
    // A zero-sized parent at the centre, so the positions Apply gives the dots are offsets from
    // the middle of the face.
    GameObject& dotsRoot = ui::MakeRect(face.gameObject(), "Dots", {.anchor = Anchor::Center, .size = {0.0f, 0.0f}});
    constexpr std::array<Color, 3> kDotColors = {Color::FromBytes(255, 214, 74), Color::white, Color::FromBytes(255, 120, 160)};
    std::array<Ref<RectTransform>, 3> dots;
    for (std::size_t i = 0; i < dots.size(); ++i) {
        Image& dot = Plate(dotsRoot, "Dot" + std::to_string(i), {.anchor = Anchor::Center, .size = {44.0f, 44.0f}}, kDotColors[i]);
        dot.SetSprite(ui::Disc(64));
        dots[i] = dot.rectTransform();
    }
    Text(face.gameObject(), "Headline", {.anchor = Anchor::Center, .pos = {0.0f, -70.0f}, .size = {1040.0f, 100.0f}},
         texts.headline, 72.0f, Color::white, TextAlign::MiddleCenter);
    Text(face.gameObject(), "Tagline", {.anchor = Anchor::Center, .pos = {0.0f, -160.0f}, .size = {1040.0f, 60.0f}},
         texts.tagline, 36.0f, Color{1.0f, 1.0f, 1.0f, 0.85f}, TextAlign::MiddleCenter);

    Button& skip = ui::MakeButton(b, "SkipButton", {.anchor = Anchor::BottomRight, .pos = {-40.0f, 70.0f}, .size = {300.0f, 90.0f}},
                                  texts.skip);
    Image& skipFace = *skip.gameObject().GetComponent<Image>();
    skipFace.color = kSkip;
    // Half of the button's height of 90, which makes it a pill.
    ui::Round(skipFace, 45.0f, 0.2f);
    skip.gameObject().AddComponent<Outline>().effectColor = Color{1.0f, 1.0f, 1.0f, 0.35f};
    // The button's label is found by its child name; if there is none, only this styling is
    // skipped.
    if (Transform* t = skip.transform().Find("Text")) {
        Label& label = *t->gameObject().GetComponent<Label>();
        label.color = Color::white;
        label.SetFontSize(36.0f);
        label.SetWrap(false);
    }
    // Apply activates it once `skipAfter` has passed, and Escape tests the same active state.
    skip.gameObject().SetActive(false);

    GameObject& bar = Plate(b, "Progress", {.anchor = Anchor::Bottom, .pos = {0.0f, 24.0f}, .size = {-80.0f, 14.0f},
                                            .pivot = glm::vec2(0.5f, 0.0f)},
                            kBar)
                          .gameObject();
    // Anchored to both bottom corners, the width of -80 means the parent's width less 80, or 40
    // free at each side. The 1840-wide sprites match a parent 1920 wide.
    RectTransform::Of(bar)->SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
    bar.GetComponent<Image>()->SetSprite(ui::RoundedRect({1840, 14}, 7.0f));
    Image& fill = Plate(bar, "Fill", {.anchor = Anchor::Stretch, .size = {0.0f, 0.0f}}, kFill);
    fill.SetSprite(ui::RoundedRect({1840, 14}, 7.0f));
    // A filled image shows part of itself instead of being resized: after 1 s of 5, Apply's amount
    // of 0.2 uncovers a fifth of the bar.
    fill.type = ImageType::Filled;
    fill.fillMethod = FillMethod::Horizontal;
    fill.SetFillAmount(0.0f);

    detail::VideoPresenter& presenter = root.AddComponent<detail::VideoPresenter>();
    // The fields from here on must be set before the presenter's Start, whose Apply already reads
    // them.
    presenter.owner = this;
    // A negative duration becomes 0, which ends as Finished on the first Update.
    presenter.duration = std::max(o.durationSeconds, 0.0f);
    // With 0 the skip button shows from the first Apply; a value above the duration means it does
    // not appear at all.
    presenter.skipAfter = std::max(o.skipAfterSeconds, 0.0f);
    presenter.countdownFormat = texts.countdown;
    presenter.card = RectTransform::Of(cardRoot);
    presenter.cardFace = &face;
    presenter.glow = &glow;
    presenter.shine = shine.rectTransform();
    presenter.dots = dots;
    presenter.countdown = &countdown;
    presenter.skipButton = &skip.gameObject();
    presenter.progress = &fill;
    presenter_ = &presenter;
    // The click handler holds a Ref, so a press that arrives after the presenter is gone does
    // nothing.
    Ref<detail::VideoPresenter> ref = &presenter;
    skip.onClick = [ref] {
        if (detail::VideoPresenter* p = ref.get()) p->End(VideoResult::Skipped);
    };
    Log::Info("Rewarded video: showing placement '{}' for {} s", placement, presenter.duration);
}

}  // namespace engine
