/*
 * Loads faulty package text into a fresh book's OPF resource and checks that
 * FindPackageDocumentProblem names each fault in a message that starts with its line, yet stays
 * empty for text that can still be read. A book left with its default package text must also give
 * an empty report.
 */
#include <gtest/gtest.h>

#include "BookModel/Book.h"
#include "BookModel/PackageDocumentCheck.h"
#include "ResourceObjects/OPFResource.h"

TEST(PackageDocumentCheck, TellsWhatStopsTheParse)
{
    struct Case
    {
        const char* text;
        const char* problem; // part of the message; empty when the document reads
    };
    const Case cases[] = {
        {"<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" x:y=\"1\"><metadata/></package>",
         "prefix 'x' can not be resolved"},
        {"<?xml version=\"1.0\"?><!DOCTYPE package [<!ENTITY a \"&a;\">]><package>&a;</package>",
         "recursive entity expansion"},
        // Text the cleaner can mend, or that lacks the basic structure and is rebuilt, reads.
        {"<?xml version=\"1.0\"?><package &undeclared; <<", ""},
    };
    for (const Case& c : cases) {
        Book book;
        book.GetOpfResource()->SetText(wxString::FromUTF8(c.text));
        const wxString problem = FindPackageDocumentProblem(book);
        // A non-empty expectation means the text must fail, and the "line " prefix shows the fault
        // is located in the document.
        if (*c.problem) {
            EXPECT_TRUE(problem.Contains(c.problem)) << c.text << " gave: " << problem.utf8_string();
            EXPECT_TRUE(problem.StartsWith("line ")) << problem.utf8_string();
        } else {
            EXPECT_TRUE(problem.empty()) << c.text << " gave: " << problem.utf8_string();
        }
    }
    Book fresh;
    EXPECT_TRUE(FindPackageDocumentProblem(fresh).empty());
}
