/*
 * Joins optional texts in two passes: the first sums the lengths, so the second appends without
 * the buffer growing again.
 */
#include "text.h"

#include "error.h"

std::string joinStrings(std::initializer_list<TextRef> texts) {
    if (texts.size() > 19) raiseError(ERR_EPU, "joinStrings(); more than nineteen texts");
    std::size_t length = 0;
    for (const TextRef& t : texts)
        if (t) length += t->size();
    std::string joined;
    joined.reserve(length);
    for (const TextRef& t : texts)
        if (t) joined.append(*t);
    return joined;
}
