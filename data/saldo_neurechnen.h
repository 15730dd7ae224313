#pragma once
// Recomputes the running balances of the bookings (Saldo) and their
// base-currency amounts (Betrag_BW, Saldo_BW, the opening Anf_BetrBW) for
// every finance account or for one finance-account group ("1"; "alle" or
// nothing for all). Needs goEADB, goFinUGDB and goWaehrungDB open. False,
// with the reason told, when nothing of it was stored.
#include <QString>
#include <optional>

bool SALDO_NEURECHNEN(const std::optional<QString>& cGruppe = std::nullopt);
