// Appending two books to a workbook of any content: every book is added or
// skipped, and what is written is a workbook that takes the same books again.
#include "FuzzSupport.h"
#include "export/XLSXAppender.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Fuzz::initialise();
    const auto books = Fuzz::twoBooks();
    const auto outcome = XLSX::append(books, Fuzz::bytes(data, size));
    const auto *result = std::get_if<AppendResult>(&outcome);
    if (!result)
        return 0;
    Fuzz::check(result->added + result->skipped == books.size(), "every book is added or skipped");
    const auto again = XLSX::append(books, result->data);
    const auto *second = std::get_if<AppendResult>(&again);
    Fuzz::check(second, "a workbook we appended to can be appended to again");
    Fuzz::check(second->added + second->skipped == books.size(),
                "every book is added or skipped the second time");
    // A sheet without an ISBN column has no keys, so its books are added
    // every time; one that knew both books still knows them.
    if (result->skipped == books.size())
        Fuzz::check(second->added == 0, "books the sheet knew are not added");
    return 0;
}
