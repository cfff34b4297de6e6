#!/usr/bin/perl
# Checks that a copyright file is machine-readable (Debian's copyright format
# 1.0): deb822 paragraphs, a header naming the format, Files paragraphs with
# Copyright and License, and a licence text for every licence they name.
# Usage: check_copyright.pl COPYRIGHT_FILE SOURCE_DIR
# Prints each fault on standard error; exits 1 when there is one.
use strict;
use warnings;
use Dpkg::Control::Hash;

my ($path, $sourceDir) = @ARGV;
die "usage: $0 COPYRIGHT_FILE SOURCE_DIR\n" unless defined $sourceDir;
my $FORMAT = 'https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/';

open(my $in, '<', $path) or die "cannot open $path: $!\n";
my @paragraphs;
while (1) {
    my $paragraph = Dpkg::Control::Hash->new(allow_duplicate => 0);
    # parse() dies on a line that is neither a field, a continuation nor blank.
    last unless $paragraph->parse($in, $path);
    push @paragraphs, $paragraph;
}
close($in);

my @faults;
my $header = shift @paragraphs;
push @faults, "the first paragraph does not name format $FORMAT"
    unless $header && ($header->{Format} // '') eq $FORMAT;

my (%named, %texts);
my $filesParagraphs = 0;
for my $paragraph (@paragraphs) {
    my ($shortName, $text) = split /\n/, ($paragraph->{License} // ''), 2;
    if (defined $paragraph->{Files}) {
        $filesParagraphs++;
        push @faults, "Files: $paragraph->{Files} has no Copyright"
            unless ($paragraph->{Copyright} // '') =~ /\S/;
        push @faults, "Files: $paragraph->{Files} has no License" unless defined $shortName;
        $named{$_} = 1 for grep { length } split /\s+(?:and|or)\s+|\s+/, $shortName // '';
        # Every pattern but the catch-all names files that exist.
        for my $pattern (split /\s+/, $paragraph->{Files}) {
            next if $pattern eq '*';
            my @matches = glob("$sourceDir/$pattern");
            push @faults, "Files: $pattern matches nothing in $sourceDir" unless @matches && -e $matches[0];
        }
    } elsif (defined $shortName) {
        push @faults, "License: $shortName has no text" unless ($text // '') =~ /\S/;
        $texts{$shortName} = 1;
    } else {
        push @faults, "a paragraph with neither Files nor License";
    }
}
push @faults, "no Files paragraph" unless $filesParagraphs;
push @faults, "License: $_ is named but its text is missing" for grep { !$texts{$_} } sort keys %named;

print STDERR "$path: $_\n" for @faults;
exit(@faults ? 1 : 0);
