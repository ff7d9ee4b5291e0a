/*
 * Dresses balls, pickups and the paddle in a skin, and reads that skin from its data record.
 * applySkin chooses sprite and tint by the ball's role, and sets the sprite before resizing
 * because the resize measures the sprite now on the image. BodySprite advances a counter kept in
 * the skin, so balls dressed one after another, in whatever chain, share one sequence of parts.
 * ReadTuning enforces the ranges and required sprites that the drawing code relies on.
 */
#include "shop/skin.h"

#include <algorithm>
#include <string>

#include "foundation/tuning_file.h"
#include "level/ball_item.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/render/sprite_library.h"
#include "platform/tween/transform_tweens.h"
#include "platform/ui/rect_transform.h"
#include "shop/ball_demo.h"
#include "snake/ball.h"
#include "snake/paddle.h"

namespace korvane {
namespace {

// The standard ball, the one the plain look shows: every other picture is measured against it.
constexpr std::string_view kStandardBall = "Ball";

// An absent field leaves the sprite as it was, so the caller decides which sprites are required.
// An unknown name is reported with the field and the value.
void ReadSprite(TuningRecord& record, std::string_view field, Ref<Sprite>& out) {
  if (!record.Has(field)) return;
  std::string name;
  record.Read(field, name);
  const auto names = SpriteLibrary::Names();
  if (std::find(names.begin(), names.end(), name) == names.end())
    record.Fail(field, name, "the name of a sprite the game draws");
  out = SpriteLibrary::Get(name);
}

}  // namespace

// Widths come from the library's nominal sizes, looked up by sprite name. A picture 130 wide
// against a standard of 100 gives 1.3; a width of 0 on either side gives 1.
float Skin::RelativeWidth(const Sprite* sprite) {
  if (!sprite) return 1;
  const float standard = SpriteLibrary::NominalSize(kStandardBall).x;
  const float width = SpriteLibrary::NominalSize(sprite->name()).x;
  return standard > 0 && width > 0 ? width / standard : 1;
}

// Wide pictures grow the ball and narrow ones do not shrink it: 1.3 stays 1.3, while 0.8 becomes
// 1. The scale is written in both cases, so a ball loses the size of its former skin.
void Skin::resizeBallToNewImage(Ball& ball) {
  const Image* image = ball.img.Get();
  const float w = RelativeWidth(image ? image->sprite.Get() : nullptr);
  const float s = w > 1 ? w : 1;
  ball.transform().SetLocalScale({s, s, s});
  ball.relativeSizeFactor = s;
}

// Unlike a ball, an item with a narrower or equal picture keeps the scale it already has.
void Skin::resizeItemToNewImage(BallItem& item) {
  const Image* image = item.img.Get();
  const float w = RelativeWidth(image ? image->sprite.Get() : nullptr);
  if (w > 1) item.transform().SetLocalScale({w, w, w});
}

// The tail picture wins over the body parts. A tail without one falls through and is picked like
// any body ball.
Sprite* Skin::BodySprite(const Ball& ball) {
  if (ball.isTail && TailBall) return TailBall.Get();
  if (withBodyParts && !DefaultBallParts.empty()) {
    const auto n = static_cast<int32_t>(DefaultBallParts.size());
    if (PartsRandom) {
      // The last part is kept for the in-turn pick: at random it is never drawn.
      return DefaultBallParts[static_cast<size_t>(Random::RangeInclusive(0, std::max(0, n - 2)))].Get();
    }
    // The index moves before the pick and starts at 0, so three parts come out as 1, 2, 0, 1. The
    // remainder keeps it inside the list.
    currentPartsIndex = (currentPartsIndex + 1) % n;
    return DefaultBallParts[static_cast<size_t>(currentPartsIndex)].Get();
  }
  return DefaultBall.Get();
}

void Skin::applySkin(Ball& ball) {
  Image* image = ball.img.Get();
  if (!image) image = ball.gameObject()->GetComponent<Image>();
  if (!image) return;
  switch (ball.type) {
    case BallType::FireBall: {
      image->sprite = FireBall;
      resizeBallToNewImage(ball);
      // A colorized fire ball keeps the tint already on its image; the skin has no fire colour of
      // its own.
      if (!FireColorized) image->color = Color::White();
      if (Fire360Rotate) {
        // Without the random flag the turn is +180. Each loop is a half turn lasting
        // Fire360RotateSpeed seconds, which ReadTuning keeps at 0.01 or more.
        const float angle = Fire360RotateRandomDirection && Random::Value() < 0.5f ? -180.0f : 180.0f;
        Tweens::LocalRotate(ball.transform(), {0, 0, angle}, Fire360RotateSpeed, RotateMode::FastBeyond360)
            .SetRelative()
            .SetEase(Ease::Linear)
            .SetLoops(kInfiniteLoops, LoopType::Restart);
      }
      break;
    }
    case BallType::MainBall:
      image->sprite = MainBall;
      resizeBallToNewImage(ball);
      // White is written explicitly, since a tint left by a former skin would otherwise colour the
      // new sprite.
      image->color = MainColorized ? MainColor : Color::White();
      break;
    case BallType::Default:
      image->sprite = BodySprite(ball);
      resizeBallToNewImage(ball);
      image->color = DefaultColorized ? DefaultColor : Color::White();
      break;
    default:
      break;  // a menu ball keeps the look of its template
  }
}

void Skin::applySkinToBallItem(BallItem& item) const {
  Image* image = item.img.Get();
  if (!image) return;
  image->sprite = MainBall;
  resizeItemToNewImage(item);
  image->color = MainColorized ? MainColor : Color::White();
}

void Skin::setUpPaddle(Paddle& paddle) const {
  paddle.DefaultBallSpacing = DefaultBallSpacing;
  paddle.MainBallSpacing = MainBallSpacing;
}

void Skin::applySkinToWallet(BallDemo& demo) {
  // Colour and size are reset before dressing, because applySkin leaves the tint alone for some
  // roles and does not touch sizeDelta.
  if (Image* image = demo.img.Get()) image->color = Color::White();
  if (auto* rect = demo.gameObject()->GetComponent<RectTransform>()) rect->sizeDelta = demo.initSizeDelta;
  applySkin(demo);
  // Must come last: applySkin may have set a scale such as 1.3, and the wallet ball has one fixed
  // size. relativeSizeFactor still holds the 1.3.
  demo.transform().SetLocalScale({0.6f, 0.6f, 0.6f});
}

void Skin::ReadTuning(TuningRecord& record) {
  record.Require("name", name);
  ReadSprite(record, "MainBall", MainBall);
  ReadSprite(record, "DefaultBall", DefaultBall);
  ReadSprite(record, "FireBall", FireBall);
  ReadSprite(record, "TailBall", TailBall);
  // Spacings are lengths along the trail: a negative one would fold the chain onto itself.
  record.Read("MainColorized", MainColorized)
      .Read("MainColor", MainColor)
      .Read("MainBallSpacing", MainBallSpacing, Range{0.f, 5.f})
      .Read("DefaultColorized", DefaultColorized)
      .Read("DefaultColor", DefaultColor)
      .Read("DefaultBallSpacing", DefaultBallSpacing, Range{0.f, 5.f})
      .Read("withBodyParts", withBodyParts)
      .Read("PartsRandom", PartsRandom)
      .Read("FireColorized", FireColorized)
      .Read("Fire360Rotate", Fire360Rotate)
      .Read("Fire360RotateSpeed", Fire360RotateSpeed, Range{0.01f, 10.f})
      .Read("Fire360RotateRandomDirection", Fire360RotateRandomDirection)
      .Read("RewardedVideoPrice", RewardedVideoPrice, Range{0, 100});
  if (record.Has("DefaultBallParts")) {
    std::vector<std::string> parts;
    record.Read("DefaultBallParts", parts);
    const auto names = SpriteLibrary::Names();
    // The list in the record replaces the old parts instead of adding to them. A name given twice
    // is kept twice and so comes up more often.
    DefaultBallParts.clear();
    for (const std::string& part : parts) {
      if (std::find(names.begin(), names.end(), part) == names.end())
        record.Fail("DefaultBallParts", part, "the name of a sprite the game draws");
      DefaultBallParts.emplace_back(SpriteLibrary::Get(part));
    }
  }
  // Checked after both fields are read, so their order in the record does not matter.
  if (withBodyParts && DefaultBallParts.empty())
    record.Fail("DefaultBallParts", nlohmann::json::array(), "at least one sprite when withBodyParts is on");
  // TailBall is left out because BodySprite has a fallback for it.
  for (const char* field : {"MainBall", "DefaultBall", "FireBall"})
    if (!record.Has(field)) record.Fail(field, nlohmann::json(), "a sprite (the field is missing)");
}

}  // namespace korvane
