#pragma once

#include <QCollator>
#include <QStringList>

// The saved messages, in alphabetical order without regard to letter case, as the user's
// locale reads it (under C and POSIX, in the Unicode root order). Duplicates are allowed, and
// an edited entry keeps its place, so the list can be out of order until it is read again.
class SortedMessages {
public:
    explicit SortedMessages(const QLocale &locale = QLocale());

    const QStringList &items() const { return items_; }
    qsizetype size() const { return items_.size(); }
    const QString &at(qsizetype index) const { return items_.at(index); }

    // The sorted place of the text, after any equal entries, by binary search over the list as
    // it stands.
    qsizetype place(const QString &text) const;
    // Puts the text at its sorted place; returns that place.
    qsizetype add(const QString &text);
    void insert(qsizetype index, const QString &text) { items_.insert(index, text); }
    // Replaces the list with these texts, in the order adding them one by one would give: a
    // stable sort, which for a long file is n log n instead of n².
    void assign(const QStringList &texts);
    void replace(qsizetype index, const QString &text) { items_[index] = text; }
    void remove(qsizetype index) { items_.removeAt(index); }
    void clear() { items_.clear(); }
    // Exact and case-sensitive.
    bool contains(const QString &text) const { return items_.contains(text); }

private:
    QCollator collator_;
    QStringList items_;
};
