#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <optional>

// Chainage (station) texts such as K12+345.6 read out of free item names. A
// value is kilometres × 1000 + metres.

// One station found by TPegFilter::FindPeg in a normalised text.
struct PegMatch {
    QString text; // from the "k" to the last character read
    double value = 0; // metres
    qsizetype last = -1; // index of the last character read
};

// Takes the first station, or the first range "station~station", from a text.
class TPegFilter
{
public:
    // Fills the four fields; true when a station was found and, for a range,
    // the end is not before the begin.
    bool ParsePegRange(const QString& text);

    const QString& BeginPeg() const { return m_beginPeg; }
    double BeginValue() const { return m_beginValue; }
    const QString& EndPeg() const { return m_endPeg; }
    double EndValue() const { return m_endValue; }

    // "K" to "k", full-width "＋", "－" and "～" to "+", "-" and "~", blanks removed.
    static QString NormalizePegText(const QString& text);
    // The first station of a normalised text: "k", digits, "+", then digits
    // with at most one point; more than three digits before the point keep
    // the first three. Metres of 0 count only when written with two or more
    // zeros (k5+00, not k5+0).
    static std::optional<PegMatch> FindPeg(const QString& text);

private:
    void clear();

    QString m_beginPeg;
    double m_beginValue = 0;
    QString m_endPeg;
    double m_endValue = 0;
};

// The program's one TPegFilter, made on first use.
TPegFilter& GetPegFilter();

// One station matched by TPegStrFilter.
class TPegInfo
{
public:
    TPegInfo(QString text, int position, int length)
        : m_text(std::move(text))
        , m_position(position)
        , m_length(length)
    {
    }
    const QString& Text() const { return m_text; }
    int Position() const { return m_position; } // 1-based
    int Length() const { return m_length; }

private:
    QString m_text;
    int m_position;
    int m_length;
};

// Finds every station of a text ("[a-zA-Z]{0,2}[kK]\d+[+＋][0-9.]+") and
// splits them into begin and end stations at the first gap that holds a
// range sign (- － ~ ～): K1+100～K1+300 gives begin K1+100 and end K1+300;
// K1+100、K2+200、K3+300 gives begin K1+100/K2+200 and end K3+300.
class TPegStrFilter
{
public:
    TPegStrFilter();

    void SetText(const QString& text);
    // Finds and splits the stations of the text again.
    void Refresh();

    const QString& Text() const { return m_text; }
    const QList<TPegInfo>& Pegs() const { return m_pegs; }
    QList<TPegInfo> BeginPegList() const { return m_pegs.mid(0, m_split); }
    QList<TPegInfo> EndPegList() const { return m_pegs.mid(m_split); }

    // The begin stations' texts joined with "/".
    QString GetBeginPegs() const;
    // The end stations' texts joined with "/", or the begin stations' when
    // there is no end station.
    QString GetEndPegs() const;

private:
    QRegularExpression m_separatorPattern;
    QRegularExpression m_pegPattern;
    QString m_text;
    QList<TPegInfo> m_pegs;
    qsizetype m_split = 0; // pegs before it begin, from it on end
};
