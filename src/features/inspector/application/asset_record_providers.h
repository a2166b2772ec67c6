#pragma once
// The project's asset rows come from the characters' modes feature; this
// header stays for the readers that include it here.
#include "features/character_mode/application/project_assets_provider.h"
