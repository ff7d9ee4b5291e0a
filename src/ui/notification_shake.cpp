/*
 * Runs the badge's animation while it is enabled and handles its click. Enabling starts a grow-in
 * and a delayed callback, and that callback starts the endless swing. Disabling kills both
 * sequences by their ids and sets the scale to 0, from which the next grow-in starts.
 */
#include "ui/notification_shake.h"

#include "persistence/player_data_manager.h"
#include "platform/core/game_object.h"
#include "platform/tween/sequence.h"
#include "platform/tween/transform_tweens.h"
#include "platform/tween/tweens.h"

namespace korvane {

void NotificationShake::OnEnable() {
  Transform& t = transform();
  Tweens::Scale(t, 1, 0.8f).SetDelay(StartDelay).SetEase(Ease::OutBounce);
  // The callback fires later, when the badge may be gone, so it holds a Ref and checks it.
  Ref<NotificationShake> self = this;
  // With the defaults the callback comes at 0.2 + 0.5 = 0.7 s, before the grow-in ends at 0.2 +
  // 0.8 = 1 s, so the first swing overlaps the bounce.
  Tweens::Sequence()
      .AppendInterval(StartDelay + 0.5f)
      .AppendCallback([self] {
        NotificationShake* badge = self.Get();
        if (!badge) return;
        if (Text* label = badge->NewText.Get()) label->gameObject()->SetActive(true);
        Transform& bt = badge->transform();
        const float r = badge->RotateValue, s = badge->RotateTime;
        // One round lasts five turns of 0.5 s and a gap of 0.2 s, 2.7 s by default. The last turn
        // goes back to 0, so the badge rests upright in the gap.
        Tweens::Sequence()
            .Append(Tweens::LocalRotate(bt, {0, 0, -r}, s))
            .Append(Tweens::LocalRotate(bt, {0, 0, r}, s))
            .Append(Tweens::LocalRotate(bt, {0, 0, -r}, s))
            .Append(Tweens::LocalRotate(bt, {0, 0, r}, s))
            .Append(Tweens::LocalRotate(bt, {0, 0, 0}, s))
            .AppendInterval(badge->TimeGapAfterRotate)
            .SetLoops(kInfiniteLoops)
            .SetId("NotifShakeAnim");
      })
      .SetId("NotifShakeAnim2");
}

void NotificationShake::OnDisable() {
  transform().SetLocalScale({0, 0, 0});
  if (Text* label = NewText.Get()) label->gameObject()->SetActive(false);
  Tweens::Kill("NotifShakeAnim");
  Tweens::Kill("NotifShakeAnim2");
}

void NotificationShake::OnClick() {
  // With -1 nothing is recorded, but the shop still opens.
  if (shownForIndex >= 0)
    if (auto& profile = PlayerDataManager::playerData) {
      // The list is optional in the profile and is created at the first record.
      if (!profile->ItemsNotified) profile->ItemsNotified.emplace();
      profile->ItemsNotified->push_back(shownForIndex);
    }
  OpenShop.Invoke();
}

}  // namespace korvane
