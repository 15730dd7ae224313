#pragma once
// Transfer categories: per finance-account group the main groups "zum
// Finanzkonto" and "vom Finanzkonto" of kind "U", per finance account the
// two sub-groups named like the account. Needs the global servers open.
void UPDATE_UMBUCHTEXT();
