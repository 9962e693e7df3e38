"""Where a user points in a row of the scanning or the review list.

A screen reader reads each row as one element: the bus gives the row's
rectangle, not where the row's texts lie. So the points are worked out from
the rectangle and the way each list lays out a row, and aim a character or
so into a text: they stay on it whatever the interface font's exact size.
Each point is an (x, y) pair on the screen; `box` is a row's (x, y, width,
height) from `accessibility.extents`."""

import re

# A line of text is about this many ems high in the usual sans-serif fonts,
# and a character of a short word at most this many ems wide on average.
LINE_EMS = 1.17
CHARACTER_EMS = 0.6

# The scanning list's row: 8 pixels of margin, an 18-pixel icon and 10
# pixels of spacing before its texts; 6 pixels of padding above and below
# two lines (the title over the byline, or the ISBN over the message) 2
# pixels apart, of nearly one height.
BOOK_ROW_TEXT_LEFT = 8 + 18 + 10
BOOK_ROW_PADDING = 6


def book_row_line(box, line):
    """A point on the start of a scanning list row's text: line 0 is the
    title or the ISBN, line 1 the byline or the failure message."""
    x, y, _, height = box
    line_height = (height - 2 * BOOK_ROW_PADDING - 2) / 2
    em = line_height / LINE_EMS
    middle = y + height / 2
    offset = line_height / 2 + 1
    return x + BOOK_ROW_TEXT_LEFT + em, middle + (offset if line else -offset)


# The review list's found row: 6 pixels of margin at the left; 4 pixels
# above the title (bold, body size), 4 between it and a grid of lines (a
# little smaller, 2 pixels apart) and 4 below; each grid line is a label,
# aligned right in a column as wide as the widest label, 8 pixels of spacing
# and the value.
REVIEW_ROW_LEFT = 6
REVIEW_ROW_GAP = 4
REVIEW_GRID_SPACING = 2
REVIEW_LABEL_SPACING = 8
REVIEW_LABELS = ("Authors", "Publisher", "Place", "Year", "Pages", "ISBN", "URL", "Tags")


def review_row_layout(box, name):
    """The height of a grid line, the title's height and the label column's
    width of a found row named `name` (its title, then "Label: value" for
    each line, all joined by ", ")."""
    labels = re.findall(r", (" + "|".join(REVIEW_LABELS) + r"): ", name)
    lines = max(1, len(labels))
    # The row's height is the title's, one pixel more than a grid line's,
    # plus the lines, the spacing and the gaps.
    fixed = 3 * REVIEW_ROW_GAP + 1 + REVIEW_GRID_SPACING * (lines - 1)
    line_height = (box[3] - fixed) / (lines + 1)
    em = line_height / LINE_EMS
    widest = max((len(label) for label in labels), default=0)
    return line_height, line_height + 1, widest * CHARACTER_EMS * em


def review_row_title(box, name):
    """A point on the start of a found review row's title."""
    x, y, _, _ = box
    line_height, title_height, _ = review_row_layout(box, name)
    return x + REVIEW_ROW_LEFT + line_height / LINE_EMS, y + REVIEW_ROW_GAP + title_height / 2


def review_row_first_value(box, name, ems=1.5):
    """A point `ems` into the first value of a found review row (its
    "Authors")."""
    x, y, _, _ = box
    line_height, title_height, label_width = review_row_layout(box, name)
    em = line_height / LINE_EMS
    value_left = x + REVIEW_ROW_LEFT + label_width + REVIEW_LABEL_SPACING
    return (value_left + ems * em,
            y + 2 * REVIEW_ROW_GAP + title_height + line_height / 2)


# Rectangles on the screen, each an (x, y, width, height) box.

def contains(outer, inner, slack=1):
    """Whether `inner` lies inside `outer`, give or take `slack` pixels of
    rounding."""
    ox, oy, ow, oh = outer
    ix, iy, iw, ih = inner
    return (ix >= ox - slack and iy >= oy - slack
            and ix + iw <= ox + ow + slack and iy + ih <= oy + oh + slack)


def overlaps(a, b):
    """Whether the two boxes share any pixel."""
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


def centre(box):
    x, y, width, height = box
    return x + width / 2, y + height / 2


def where(inner, outer):
    """Where `inner` lies against `outer`, in words, for a failure message."""
    ix, iy, iw, ih = inner
    ox, oy, ow, oh = outer
    if iy + ih <= oy:
        return f"{oy - (iy + ih)} px above"
    if iy >= oy + oh:
        return f"{iy - (oy + oh)} px below"
    if contains(outer, inner):
        return "inside"
    return "partly outside"
