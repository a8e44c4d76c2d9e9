#include "msgs/sortedmessages.h"

#include <algorithm>
#include <vector>

SortedMessages::SortedMessages(const QLocale &locale) : collator_(locale)
{
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
}

void SortedMessages::assign(const QStringList &texts)
{
    // Sort keys compare as the collator does, at the cost of a memory comparison.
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

qsizetype SortedMessages::add(const QString &text)
{
    const auto place =
        std::upper_bound(items_.begin(), items_.end(), text,
                         [this](const QString &a, const QString &b) { return collator_.compare(a, b) < 0; });
    const qsizetype index = place - items_.begin();
    items_.insert(index, text);
    return index;
}
