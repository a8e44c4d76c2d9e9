#pragma once

#include <QObject>

namespace kuvo {

// The newest direct child of `parent` of this type, for one made once, after nearly all the
// others, and looked for often: findChild() asks every child from the first one what it is.
template <class T> T *newestChild(const QObject &parent)
{
    const QObjectList &children = parent.children();
    for (auto child = children.crbegin(); child != children.crend(); ++child)
        if (auto *found = qobject_cast<T *>(*child))
            return found;
    return nullptr;
}

} // namespace kuvo
