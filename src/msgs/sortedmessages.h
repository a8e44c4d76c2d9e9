#pragma once

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QStringList>

#include <memory>

struct UCollator;

// The saved messages, in alphabetical order without regard to letter case, as the user's
// locale reads it (under C and POSIX, in the Unicode root order). Duplicates are allowed, and
// an edited entry keeps its place, so the list can be out of order until it is read again.
// The entries are held as UTF-8, back to back in one block: a million of them take what their
// text takes, not the eight times that as many strings and sort keys would.
class SortedMessages {
public:
    explicit SortedMessages(const QLocale &locale = QLocale());
    SortedMessages(SortedMessages &&) noexcept;
    SortedMessages &operator=(SortedMessages &&) noexcept;
    ~SortedMessages();

    qsizetype size() const { return entries_.size(); }
    QString at(qsizetype index) const;
    QByteArrayView utf8(qsizetype index) const
    {
        return QByteArrayView(text_).sliced(entries_[index].offset, entries_[index].size);
    }
    // Every entry as UTF-8, in order, viewing the list's own bytes.
    QList<QByteArrayView> lines() const;
    QStringList items() const;

    // The sorted place of the text, after any equal entries, by binary search over the list as
    // it stands.
    qsizetype place(const QString &text) const;
    // Puts the text at its sorted place; returns that place.
    qsizetype add(const QString &text);
    void insert(qsizetype index, const QString &text) { entries_.insert(index, append(text)); }
    // Replaces the list with these texts, in the order adding them one by one would give: a
    // stable sort, which for a long file is n log n instead of n². The texts are sorted in
    // `parts` parts at once, by default one a core.
    void assign(const QStringList &texts, int parts = 0);
    // The same for lines of UTF-8 that view `text`, which the list keeps as it is.
    void assign(const QByteArray &text, const QList<QByteArrayView> &lines, int parts = 0);
    void replace(qsizetype index, const QString &text) { entries_[index] = append(text); }
    void remove(qsizetype index) { entries_.removeAt(index); }
    void clear();
    // Exact and case-sensitive.
    bool contains(const QString &text) const;

private:
    struct Entry {
        qsizetype offset;
        qsizetype size;
    };
    struct CloseCollator {
        void operator()(UCollator *collator) const;
    };
    using Collator = std::unique_ptr<UCollator, CloseCollator>;

    // The text's bytes added at the end of the block; what an edit or a removal leaves behind
    // stays there until the list is read again.
    Entry append(const QString &text);

    const UCollator *collator() const;

    QLocale locale_;
    mutable Collator collator_;
    mutable bool collatorTried_ = false;
    QByteArray text_;
    QList<Entry> entries_;
};
