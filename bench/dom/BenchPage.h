/*
 * Builds one HTML page as a single QString with no line breaks. The body repeats a fixed section
 * shape until a running element count reaches the requested size, so only that count sets the
 * page's length.
 */
#pragma once

#include <QString>

// About 10,000 elements (or that many), on one line: sections of articles
// with headings, paragraphs with links and inline markup, lists, tables and
// forms; ids, classes and data attributes vary with the position.
inline QString pageHtml(int size = 10000)
{
    QString html = QStringLiteral("<!DOCTYPE html><html lang=\"en\"><head><title>Bench</title>"
                                  "<meta charset=\"utf-8\"><link rel=\"stylesheet\" href=\"a.css\"></head><body>");
    int elements = 7;
    // The count is checked only before each section, so whole sections are added. Each section
    // adds 50 elements (2 + 4 × 9 + 8 + 4). For 10,000: 7 + 199 × 50 = 9,957 is still short, so a
    // 200th section makes 10,007.
    for (int s = 0; elements < size; ++s) {
        html += QStringLiteral("<section id=\"s%1\" class=\"section tone-%2\">").arg(s).arg(s % 5);
        html += QStringLiteral("<h2 class=\"title\">Section %1</h2>").arg(s);
        elements += 2;
        for (int a = 0; a < 4; ++a) {
            // Odd-numbered articles (1 and 3) also get the class "wide".
            html += QStringLiteral("<article class=\"card%1\" data-index=\"%2\">")
                        .arg(a % 2 ? QStringLiteral(" wide") : QString())
                        .arg(a);
            html += QStringLiteral("<p>Text <a href=\"/p/%1/%2\" title=\"Link %2\">link</a> and <em>more</em> "
                                   "<span class=\"note\">note</span>.</p>")
                        .arg(s)
                        .arg(a);
            html += QStringLiteral("<ul class=\"items\"><li>one</li><li class=\"on\">two</li><li>three</li></ul>");
            elements += 9;
            // Only the third article of each section holds the table, and only the fourth holds
            // the form.
            if (a == 2) {
                html += QStringLiteral("<table><tbody><tr><td>1</td><td>2</td></tr><tr><td>3</td><td>4</td></tr>"
                                       "</tbody></table>");
                elements += 8;
            }
            if (a == 3) {
                html += QStringLiteral("<form><input type=\"text\" name=\"q%1\" required><input type=\"checkbox\" "
                                       "checked><button disabled>Go</button></form>")
                            .arg(s);
                elements += 4;
            }
            html += QStringLiteral("</article>");
        }
        html += QStringLiteral("</section>");
    }
    return html + QStringLiteral("</body></html>");
}
