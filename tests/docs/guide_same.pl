#!/usr/bin/perl
# The player's guide is written twice, in README.md (its sections "给玩家" and
# "For players") and in release/README.txt (the zip's, for Notepad), and the
# two must say the same: every sentence of one, in each language, is in the
# other. Markup, line breaks and the spaces between Chinese and Latin text
# are left out of the comparison; the few sentences that only one of them
# has, because they speak of the page they are on, are listed below.
#
#   guide_same.pl README.md release/README.txt
#
# Works on UTF-8 bytes: every character it looks for is a literal.
use strict;
use warnings;

my %only_in_readme = map { $_ => 1 } (
    '双击QuilloLLK.exe，出现上图的小窗口',
    'QuilloLLK.exe只有一个文件，不用安装，旁边也不需要别的文件；',
    '压缩包里还有中英文说明README.txt和许可证LICENSE.txt（MIT）',
    'the small window above opens.',
    'QuilloLLK.exe is a single file, with no installer and nothing beside it;',
    'the zip also holds a guide in Chinese and English (README.txt) and the licence (LICENSE.txt, MIT).',
);
my %only_in_zip = map { $_ => 1 } (
    '使用方法',
    '双击QuilloLLK.exe，出现一个小窗口',
    'QuilloLLK.exe只有一个文件，不用安装，旁边也不需要别的文件',
    '压缩包内容',
    'QuilloLLK.exe（程序）、README.txt（本说明）、LICENSE.txt（MIT许可证）',
    'How to use it',
    'a small window opens.',
    'QuilloLLK.exe is a single file, with no installer and nothing beside it.',
    'In the zip',
    'QuilloLLK.exe (the program), README.txt (this guide) and LICENSE.txt (the MIT licence).',
);
%only_in_readme = map { lcfirst($_) => 1 } keys %only_in_readme;
%only_in_zip = map { lcfirst($_) => 1 } keys %only_in_zip;

sub slurp {
    my ($path) = @_;
    open(my $in, '<:raw', $path) or die "guide_same: cannot read $path: $!\n";
    local $/;
    my $text = <$in>;
    $text =~ s/^\xEF\xBB\xBF//;
    $text =~ s/\r\n/\n/g;
    return $text;
}

# The units of a text: paragraphs, headings, list items and command lines,
# each joined into one line. A heading of the zip's guide is a line at the
# left margin above an indented one; README.md's are bold, at the start of
# a paragraph, and end where the bold does.
sub units {
    my ($zip_format, $text) = @_;
    my @lines = split /\n/, $text;
    my (@units, $current);
    for my $i (0 .. $#lines) {
        my $line = $lines[$i];
        my $heading = $zip_format && $line =~ /^\S/ && $i < $#lines && $lines[$i + 1] =~ /^\s+\S/;
        if ($line =~ /^\s*$/ || $line =~ /^\s*(?:-|\d+\.)\s/ || $line =~ /^\s*certutil -/ || $heading) {
            push @units, $current if defined $current;
            $current = undef;
        }
        next if $line =~ /^\s*$/;
        $line =~ s/^\s*(?:-|\d+\.)\s+//;
        $line =~ s/^\*\*(.*?)\*\*(?::|：)?/$1\x01/ unless $zip_format;
        $current = defined $current ? "$current\n$line" : $line;
        if ($line =~ /^\s*certutil -/ || $heading) { push @units, $current; $current = undef; }
    }
    push @units, $current if defined $current;
    return map { split /\x01/, $_ } @units;
}

# The sentences of a unit: markup and quotes out, lines joined, split after
# each full stop, colon, semicolon, question or exclamation mark.
sub sentences {
    my ($chinese, @units) = @_;
    my @sentences;
    for my $unit (@units) {
        $unit =~ s/[`*"]//g;
        if ($chinese) {
            $unit =~ s/\s+//g;
            push @sentences, grep { length } split /(?<=。|：|；|？|！)/, $unit;
        } else {
            $unit =~ s/\s+/ /g;
            $unit =~ s/^ | $//g;
            push @sentences, grep { length } map { s/^ | $//gr } split /(?<=[.:;?!])(?= |$)/, $unit;
        }
    }
    # Headings end in a colon in README.md, in a line end in the zip's guide;
    # a sentence may start in lower case in one and upper in the other.
    s/(?:。|：|:)$// for @sentences;
    $_ = lcfirst for @sentences;
    return @sentences;
}

sub between {
    my ($text, $from, $to, $path) = @_;
    my $start = index($text, $from);
    die "guide_same: $path has no '$from'\n" if $start < 0;
    $start += length $from;
    my $end = defined $to ? index($text, $to, $start) : length $text;
    die "guide_same: $path has no '$to' after '$from'\n" if $end < 0;
    return substr($text, $start, $end - $start);
}

my ($readme_path, $zip_path) = @ARGV;
die "usage: guide_same.pl README.md release/README.txt\n" unless defined $zip_path;
my $readme = slurp($readme_path);
my $zip = slurp($zip_path);

my $failures = 0;
for my $language (['Chinese', 1, "## 给玩家\n", "## For players\n", "【中文】\n", "[English]\n"],
                  ['English', 0, "## For players\n", "\n## ", "[English]\n", undef]) {
    my ($name, $chinese, $md_from, $md_to, $zip_from, $zip_to) = @$language;
    my @in_readme = sentences($chinese, units(0, between($readme, $md_from, $md_to, $readme_path)));
    my @in_zip = sentences($chinese, units(1, between($zip, $zip_from, $zip_to, $zip_path)));
    my %readme_has = map { $_ => 1 } @in_readme;
    my %zip_has = map { $_ => 1 } @in_zip;
    for (@in_readme) {
        next if $zip_has{$_} || $only_in_readme{$_};
        print "FAIL: $name: only in $readme_path: $_\n";
        $failures++;
    }
    for (@in_zip) {
        next if $readme_has{$_} || $only_in_zip{$_};
        print "FAIL: $name: only in $zip_path: $_\n";
        $failures++;
    }
    printf "%s: %d sentences in %s, %d in %s\n", $name, scalar @in_readme, $readme_path, scalar @in_zip, $zip_path;
}
for my $own ([\%only_in_readme, $readme, $readme_path], [\%only_in_zip, $zip, $zip_path]) {
    my ($list, $text, $path) = @$own;
    (my $flat = $text) =~ s/[`*"\s]//g;
    for (sort keys %$list) {
        (my $wanted = $_) =~ s/\s//g;
        next if index(lc $flat, lc $wanted) >= 0;
        print "FAIL: listed as only in $path, but not there: $_\n";
        $failures++;
    }
}
exit($failures ? 1 : 0);
