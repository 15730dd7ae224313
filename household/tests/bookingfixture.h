#pragma once
// A client with finance accounts, the categories the drafts below book on, a
// fuel category with its vehicle, payees
// and a logged-in user with every right, for the booking service tests.
#include "core/tests/ledgerfixture.h"

#include "household/bookingservice.h"
#include "platform/rt/strings.h"
#include "platform/testing/foldersnapshot.h"

#include <QFile>

class BookingTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        signIn(QStringLiteral("07"));
        ASSERT_EQ(gcBasisWE, "EUR");
        currency("USD", 1, 0.9);
        account("101", "100,00");
        account("102", "500,00");
        account("301", "0,00");
        account("401", "0,00", "USD");
        addRow(*goUGDB, {{"BA", "A"}, {"HG", "05"}, {"UG", "01"}, {"Benennung", "Tanken"}});
        addRow(*goUGDB, {{"BA", "A"}, {"HG", "06"}, {"UG", "01"}, {"Benennung", "Lebensmittel"}});
        addRow(*goUGDB, {{"BA", "A"}, {"HG", "06"}, {"UG", "02"}, {"Benennung", "Getränke"}});
        addRow(*goUGDB, {{"BA", "E"}, {"HG", "01"}, {"UG", "01"}, {"Benennung", "Lohn"}});
        addRow(*goKfzDB, {{"HG", "05"}, {"UG", "01"}, {"Benennung", "Auto"}});
        addRow(*goEmpfangDB, {{"BA", "A"}, {"EAK", "001"}, {"Benennung", "Tankstelle"}});
        addRow(*goEmpfangDB, {{"BA", "E"}, {"EAK", "001"}, {"Benennung", "Arbeitgeber"}});
        today = clock.today();
    }

    // An expense of 101 on category A/06/01 dated today.
    BookingDraft expense(const char* betrag, const char* kto = "101")
    {
        BookingDraft d;
        d.kind = "A";
        d.datum = today;
        d.betrag = QString::fromUtf8(betrag);
        d.hgruppe = "06";
        d.ugruppe = "01";
        d.kontoHG = QString(QLatin1Char(kto[0]));
        d.kontoUG = QString::fromLatin1(kto);
        return d;
    }
    BookingDraft income(const char* betrag, const char* kto = "101")
    {
        BookingDraft d = expense(betrag, kto);
        d.kind = "E";
        d.hgruppe = "01";
        return d;
    }
    // A transfer from `from` to `to`.
    BookingDraft transfer(const char* from, const char* to, const char* betrag, const char* summe = nullptr)
    {
        BookingDraft d;
        d.kind = "U";
        d.datum = today;
        d.betrag = QString::fromUtf8(betrag);
        d.summe = QString::fromUtf8(summe ? summe : betrag);
        d.hgruppe = QString(QLatin1Char(from[0]));
        d.ugruppe = QString::fromLatin1(from);
        d.kontoHG = QString(QLatin1Char(to[0]));
        d.kontoUG = QString::fromLatin1(to);
        return d;
    }
    BookingOutcome post(const BookingDraft& d)
    {
        service.draft = d;
        return service.PB_BUCHEN();
    }
    // Changes booking `recno` to what `d` holds, as the form's "Ändern".
    BookingOutcome change(BookingDraft d, quint32 recno)
    {
        d.gridRecno = recno;
        service.draft = d;
        return service.PB_ANDERS();
    }
    QString textOf(table::DBSERVER& s, quint32 recno, const char* f)
    {
        s.GOTO(recno);
        return s.FIELDGET(QString::fromLatin1(f)).toString();
    }
    QString bookingText(quint32 recno, const char* f) { return textOf(*goEADB, recno, f); }
    Money betrag(quint32 recno) { return field(*goEADB, recno, "Betrag"); }
    Money betragBW(quint32 recno) { return field(*goEADB, recno, "Betrag_BW"); }
    QStringList shownTexts() const { return dialogs.texts(); }
    // Digest of a table file, to see that nothing was written.
    QByteArray digest(const QString& stem) const { return fileDigest(clientFile("M1", stem + ".DBF")); }

    BookingService service;
    QDate today;
};
