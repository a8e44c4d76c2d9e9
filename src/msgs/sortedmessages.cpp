#include "sortedmessages.h"

#include <algorithm>
#include <vector>

namespace {

// Qt orders the C locale (a fresh Debian's C.UTF-8, a program started by a service) by code
// point, and there its sort keys ignore the case setting that compare() honours. English
// leaves the Unicode root order as it is, which is alphabetical in every language.
QLocale collationLocale(const QLocale &locale)
{
    return locale.language() == QLocale::C ? QLocale(QLocale::English) : locale;
}

} // namespace

SortedMessages::SortedMessages(const QLocale &locale) : collator_(collationLocale(locale))
{
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
}

void SortedMessages::assign(const QStringList &texts)
{
    std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i)
        keys.emplace_back(collator_.sortKey(texts[i]), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
    items_.clear();
    items_.reserve(texts.size());
    for (const auto &key : keys)
        items_.append(texts[key.second]);
}

qsizetype SortedMessages::place(const QString &text) const
{
    // By sort keys, as loading orders: compare() need not agree with them.
    const QCollatorSortKey key = collator_.sortKey(text);
    const auto after = std::upper_bound(items_.begin(), items_.end(), key,
                                        [this](const QCollatorSortKey &k, const QString &item) {
                                            return k.compare(collator_.sortKey(item)) < 0;
                                        });
    return after - items_.begin();
}

qsizetype SortedMessages::add(const QString &text)
{
    const qsizetype index = place(text);
    items_.insert(index, text);
    return index;
}
