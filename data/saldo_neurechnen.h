#pragma once
// Recomputes the running balances of the bookings (Saldo) and their
// base-currency amounts (Betrag_BW, Saldo_BW, the opening Anf_BetrBW) for
// every finance account or for one finance-account group ("1"; "alle" or
// nothing for all). Needs goEADB, goFinUGDB and goWaehrungDB open. False,
// with the reason told, when nothing of it was stored.
#include <QString>
#include <optional>

bool SALDO_NEURECHNEN(const std::optional<QString>& cGruppe = std::nullopt);

// The currency the opening balance Anf_Betrag of finance account `kto` is
// kept in. A currency change-over books the balance out and in and leaves
// Anf_Betrag in the currency the account was opened in, which the account's
// first booking (order EAKTO) carries, as the recompute takes it; without
// bookings it is the account's own currency `accountWe`. Trimmed. Moves
// goEADB and leaves it in order EAKTO.
QString openingCurrency(const QString& kto, const QString& accountWe);
