/*
 * Finds the channel by audioTag and leaves its other voices alone.
 */
#include "core/XAudioPlay.h"

#include "core/XAudioManager.h"

void XAudioPlay::OnEnable() {
  if (!audioClip || audioTag.empty()) return;
  if (XAudioBase* channel = XAudioManager::FindXAudio(audioTag)) channel->AudioPlay(audioClip, false);
}
