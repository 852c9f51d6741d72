// What the stand-in dialogs were asked to show (empty when the real dialogs are linked).
#pragma once
#include <string>
#include <vector>
extern std::vector<std::string> UiLog;
