#pragma once
// A skin: how the snake looks. The sprites and tints of its head, body balls, tail ball and
// fire balls, optional varied body sprites (in turn or at random), a spinning fire ball and
// the spacing of the chain. Skins are designer data (data/skins.json), loaded once and shared
// for the whole process: the in-turn pick and a rewarded skin's remaining videos live on in
// them across scene loads.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/sprite.h"

namespace korvane {

class Ball;
class BallDemo;
class BallItem;
class Paddle;
class TuningRecord;

class Skin {
 public:
  std::string name;  // for the logs and the run report

  Ref<Sprite> MainBall;  // also the picture of ball pickups
  bool MainColorized = false;
  Color MainColor = Color::White();
  float MainBallSpacing = 0;

  Ref<Sprite> DefaultBall;
  bool DefaultColorized = false;
  Color DefaultColor = Color::White();
  float DefaultBallSpacing = 0;

  bool withBodyParts = false;
  std::vector<Ref<Sprite>> DefaultBallParts;  // at least one when withBodyParts is on
  bool PartsRandom = false;
  int32_t currentPartsIndex = 0;  // the part given last by the in-turn pick

  Ref<Sprite> FireBall;
  bool FireColorized = true;  // keeps the fire colour of the role; white otherwise
  bool Fire360Rotate = false;
  float Fire360RotateSpeed = 0.1f;  // seconds per half turn
  bool Fire360RotateRandomDirection = true;

  Ref<Sprite> TailBall;  // none: the tail is a body ball
  // Rewarded videos that unlock the skin; 0 or less: bought with money. The shop cell puts
  // the count left in the profile here.
  int32_t RewardedVideoPrice = 0;

  // The look of the ball's role; a menu ball keeps its own.
  void applySkin(Ball& ball);
  static void resizeBallToNewImage(Ball& ball);
  void applySkinToBallItem(BallItem& item) const;
  static void resizeItemToNewImage(BallItem& item);
  void setUpPaddle(Paddle& paddle) const;
  // The wallet's ball: white, its size at creation, dressed for its role, and always shown
  // at scale 0.6.
  void applySkinToWallet(BallDemo& demo);

  // Reads one skin of the data file; a sprite name must be one of the sprite library's.
  void ReadTuning(TuningRecord& record);

  // The width of a sprite against the standard ball's, as a picture's width in pixels over
  // 100 where the standard ball is 100 pixels wide. 1 without a sprite.
  static float RelativeWidth(const Sprite* sprite);

 private:
  Sprite* BodySprite(const Ball& ball);
};

}  // namespace korvane
