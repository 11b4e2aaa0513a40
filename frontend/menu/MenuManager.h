#pragma once
// Components the menu scene carries that have no behaviour of their own.
#include "engine/component.h"

class MenuManager : public engine::Component {};

class GameController : public engine::Component {};
