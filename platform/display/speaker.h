// The PC speaker as a square wave through SDL audio. Silent where no audio device opens, and in
// headless runs, which never touch SDL audio.
#pragma once

// Opens nothing yet: the audio device is opened on the first tone. enabled false: always silent.
void SpeakerStart(bool enabled);
void SpeakerStop();
// The bios speaker hook: hz > 0 starts (or retunes) the tone, 0 silences it.
void SpeakerTone(int hz);
// The tone last asked for (0 silent), whether or not a device plays it.
int SpeakerCurrentHz();
// A short beep of its own, over whatever the program plays: a typed key that was refused.
void SpeakerBeep();
// Called by the display's pump: closes the audio device once it has been silent a while (an open
// device wakes the process for every buffer).
void SpeakerRest();
// An audio device is open now.
bool SpeakerDeviceOpen();
