#!/usr/bin/perl
# The player's guide is written four times: in Chinese and in English, in
# README.md (its sections "给玩家" and "For players") and in
# release/README.txt (the zip's, for Notepad). This check holds them to each
# other.
#
# - README.md and the zip's guide, in each language, say the same: every
#   sentence of one is in the other. Markup, line breaks and the spaces
#   between Chinese and Latin text are left out of the comparison; the few
#   sentences that only one of them has, because they speak of the page they
#   are on, are listed below.
# - The Chinese and the English of each file make the same points, as far as
#   a program can tell: the same sections, each with as many paragraphs, list
#   items and command lines, in the same order; each command line the same;
#   and each paragraph or item of one language with its counterpart's names,
#   numbers and program texts (the Latin words of the Chinese, the Chinese
#   of the English) and with the counterpart of each term of the glossary
#   below that it uses.
# - The zip's guide names the version and the link's address only by the
#   tokens that scripts/release fills in, @VERSION@ and @BLOG_ADDRESS@, in
#   both languages; README.md names the zip with one version throughout, and
#   holds no token.
#
#   guide_same.pl README.md release/README.txt
#
# Works on UTF-8 bytes: every character it looks for is a literal, and
# every run of Chinese characters a run of three-byte sequences.
use strict;
use warnings;
use Encode qw(decode encode);

my %only_in_readme = map { $_ => 1 } (
    '双击QuilloLLK.exe，会出现上图这个小窗口',
    'QuilloLLK.exe只有一个文件，不用安装，也不需要别的文件；',
    '压缩包里还有中英文说明README.txt和许可证LICENSE.txt（MIT）',
    '博客的地址写在压缩包里的README.txt里，是发布这一版时定下的；',
    'the small window above opens.',
    'it needs no installing and no other files;',
    'the zip also contains a guide in Chinese and English (README.txt) and the licence (LICENSE.txt, MIT).',
    'the zip\'s README.txt gives the blog\'s address, the one set when this release was built;',
);
my %only_in_zip = map { $_ => 1 } (
    '使用方法',
    '双击QuilloLLK.exe，会出现一个小窗口',
    'QuilloLLK.exe只有一个文件，不用安装，也不需要别的文件',
    '博客的地址是发布这一版时定下的',
    '@BLOG_ADDRESS@',
    '压缩包内容',
    'QuilloLLK.exe（程序）、README.txt（本说明）、LICENSE.txt（MIT许可证）',
    'How to use it',
    'a small window opens.',
    'it needs no installing and no other files.',
    'its address, set when this release was built, is',
    'In the zip',
    'QuilloLLK.exe (the program), README.txt (this guide) and LICENSE.txt (the MIT licence).',
);
%only_in_readme = map { lcfirst($_) => 1 } keys %only_in_readme;
%only_in_zip = map { lcfirst($_) => 1 } keys %only_in_zip;

# Terms that the two languages must use in the same paragraphs: a paragraph
# or list item uses the Chinese term if and only if its English counterpart
# uses the English one. Each pair is used somewhere in README.md's guide.
my @glossary = (
    ['博客', qr/\bblog\b/],
    ['发布者', qr/publish/i],
    ['发布页', qr/release page/i],
    ['完整|完好', qr/\bwhole\b/i],
    ['网盘', qr/cloud drive/i],
    ['下载站', qr/download site/i],
    ['解压', qr/\bun(?:zip|pack)/i],
    ['命令窗口', qr/command window/i],
    ['回车', qr/\bEnter\b/],
    ['复制', qr/\bcopy/i],
    ['大写小写', qr/capital/i],
    ['记事本', qr/Notepad/],
    ['删', qr/delet/i],
    ['卸载', qr/uninstall/i],
    ['拐弯', qr/\bturns?\b/i],
    ['空位|空白', qr/\bempty\b/i],
    ['棋盘外面', qr/outside of the board/],
    ['内存', qr/memory/i],
    ['标题', qr/\btitle/i],
    ['按住', qr/\bhold/i],
    ['笔记本', qr/laptop/i],
    ['浏览器', qr/browser/i],
    ['最底下', qr/bottom/i],
    ['最小化', qr/minimi[sz]/i],
    ['鼠标', qr/mouse/i],
    ['管理员', qr/administrator/i],
    ['卡', qr/\bhang|stuck/i],
    ['未响应', qr/Not Responding/],
    ['任务管理器', qr/Task Manager/],
    ['签名|签的名', qr/\b(?:un)?sign/i],
    ['证书', qr/certificate/i],
    ['属性', qr/Properties/],
    ['更多信息', qr/More info/],
    ['仍要运行', qr/Run anyway/],
    ['智能应用控制', qr/Smart App Control/],
    ['杀毒', qr/antivirus/i],
    ['隔离', qr/quarantin/i],
    ['信任|可信', qr/trust/i],
    ['联网', qr/network/i],
    ['用户协议', qr/terms of use/i],
    ['运营游戏的公司', qr/company that runs the game/i],
    ['封号', qr/\bban/i],
    ['风险', qr/\brisk/i],
);

my $failures = 0;
sub fail { print "FAIL: $_[0]\n"; $failures++; }

sub slurp {
    my ($path) = @_;
    open(my $in, '<:raw', $path) or die "guide_same: cannot read $path: $!\n";
    local $/;
    my $text = <$in>;
    $text =~ s/^\xEF\xBB\xBF//;
    $text =~ s/\r\n/\n/g;
    return $text;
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

# The units of a text, each [kind, text]: headings, paragraphs and list items
# ('text', each joined into one line), and command lines, indented by six
# spaces or more in both files. A heading of the zip's guide is a line at the
# left margin above an indented one; README.md's are bold, at the start of a
# paragraph, and end where the bold does.
sub units {
    my ($zip_format, $text) = @_;
    my @lines = split /\n/, $text;
    my (@units, $current);
    my $flush = sub { push @units, ['text', $current] if defined $current; $current = undef; };
    for my $i (0 .. $#lines) {
        my $line = $lines[$i];
        if ($line =~ /^\s*$/) { $flush->(); next; }
        if ($line =~ /^ {6,}(\S.*?)\s*$/) { $flush->(); push @units, ['command', $1]; next; }
        if ($zip_format && $line =~ /^\S/ && $i < $#lines && $lines[$i + 1] =~ /^\s+\S/) {
            $flush->();
            push @units, ['heading', $line];
            next;
        }
        if ($line =~ s/^\s*(?:-|\d+\.)\s+//) {
            $flush->();
        } elsif (!$zip_format && !defined $current && $line =~ s/^\*\*(.*?)\*\*(?::|：)?\s*//) {
            push @units, ['heading', $1];
            next if $line eq '';
        }
        $line =~ s/^\s+//;
        $current = defined $current ? "$current\n$line" : $line;
    }
    $flush->();
    return @units;
}

# The sentences of some units: markup and quotes out, lines joined, split
# after each full stop, colon, semicolon, question or exclamation mark.
sub sentences {
    my ($chinese, @units) = @_;
    my @sentences;
    for (@units) {
        my $unit = $_->[1];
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

# ---- the version and the tokens

# README.md names the zip with one version throughout; the zip's guide
# names it by @VERSION@ alone. README.md's version is made the token again
# for the comparisons.
sub version_to_token {
    my ($text, $path, $zip_format) = @_;
    my %versions;
    $versions{$1}++ while $text =~ /QuilloLLK-([^\s`"]*?)-win32/g;
    my @versions = sort keys %versions;
    if ($zip_format) {
        fail("$path names the zip with $_, not \@VERSION\@") for grep { $_ ne '@VERSION@' } @versions;
    } else {
        fail("$path names no zip (QuilloLLK-VERSION-win32.zip)") unless @versions;
        fail("$path names the zip with several versions: @versions") if @versions > 1;
        fail("$path names the zip with $_, not a version such as 1.0.1") for grep { !/^\d+(?:\.\d+)+$/ } @versions;
        $text =~ s/QuilloLLK-\Q$_\E-win32/QuilloLLK-\@VERSION\@-win32/g for @versions;
    }
    return $text;
}

# The tokens scripts/release fills in: only these, and each in both languages
# of the zip's guide; none in README.md, whose readers would see it as is.
sub check_tokens {
    my ($chinese, $english, $path, $zip_format) = @_;
    my @known = ('@VERSION@', '@BLOG_ADDRESS@');
    for my $part ([$chinese, 'Chinese'], [$english, 'English']) {
        my ($text, $name) = @$part;
        my %seen;
        $seen{$1}++ while $text =~ /(\@[A-Za-z_]+\@)/g;
        for my $token (sort keys %seen) {
            fail("$path ($name) has $token, which scripts/release does not fill in")
                unless $zip_format && grep { $_ eq $token } @known;
        }
        next unless $zip_format;
        fail("$path ($name) lacks $_") for grep { !$seen{$_} } @known;
    }
}

# ---- README.md against the zip's guide, one language at a time

sub compare_files {
    my ($name, $chinese, $readme, $readme_path, $zip, $zip_path) = @_;
    my @in_readme = sentences($chinese, units(0, $readme));
    my @in_zip = sentences($chinese, units(1, $zip));
    my %readme_has = map { $_ => 1 } @in_readme;
    my %zip_has = map { $_ => 1 } @in_zip;
    for (@in_readme) {
        next if $zip_has{$_} || $only_in_readme{$_};
        fail("$name: only in $readme_path: $_");
    }
    for (@in_zip) {
        next if $readme_has{$_} || $only_in_zip{$_};
        fail("$name: only in $zip_path: $_");
    }
    printf "%s: %d sentences in %s, %d in %s\n", $name, scalar @in_readme, $readme_path, scalar @in_zip, $zip_path;
}

# ---- Chinese against English, in one file

# Latin words and numbers, split at hyphens and plus signs ("SHA-256",
# "32-bit", "Alt+F4"), a dot kept inside ("8.1", "README.txt"), without an
# English possessive ("Windows 11's"); a browser's "(1).zip" is one word.
sub latin_words {
    my ($text) = @_;
    my %words;
    while ($text =~ /(\(\d+\)\.\w+|[A-Za-z0-9\@_]+(?:[.'][A-Za-z0-9\@_]+)*)/g) {
        (my $word = $1) =~ s/'s$//;
        $words{$word} = 1;
    }
    return \%words;
}

# Runs of Chinese characters (UTF-8 lead bytes E3-E9: the CJK blocks).
sub chinese_runs {
    my ($text) = @_;
    my @runs;
    push @runs, $1 while $text =~ /((?:[\xE3-\xE9][\x80-\xBF]{2})+)/g;
    return @runs;
}

sub sections {
    my @sections = ([]);
    for (@_) {
        push @sections, [] if $_->[0] eq 'heading';
        push @{$sections[-1]}, $_;
    }
    shift @sections unless @{$sections[0]};
    return @sections;
}

# The start of a unit, to name it in a failure: its first 30 characters.
sub first_words {
    my ($unit) = @_;
    (my $text = $unit->[1]) =~ s/\s+/ /g;
    return encode('UTF-8', substr(decode('UTF-8', $text), 0, 30));
}

sub compare_languages {
    my ($path, $zip_format, $chinese_text, $english_text, $glossary_use) = @_;
    my @chinese = sections(units($zip_format, $chinese_text));
    my @english = sections(units($zip_format, $english_text));
    # Latin words of the Chinese, and Chinese quoted there that the English
    # also writes (the program's and the game's texts): whatever of these one
    # language's paragraph names, its counterpart names too.
    my $latin = latin_words(join "\n", map { $_->[1] } grep { $_->[0] ne 'command' } map { @$_ } @chinese);
    my %quoted;
    $quoted{$1} = 1 while $chinese_text =~ /“(.+?)”/g;
    my @program_texts = grep { index($english_text, $_) >= 0 } sort keys %quoted;

    if (@chinese != @english) {
        fail(sprintf "%s: %d sections in Chinese, %d in English", $path, scalar @chinese, scalar @english);
    }
    my $sections = @chinese < @english ? @chinese : @english;
    for my $s (0 .. $sections - 1) {
        my ($zh_units, $en_units) = ($chinese[$s], $english[$s]);
        my $where = "$path, section " . ($s + 1) . " (" . first_words($zh_units->[0]) . " / " . first_words($en_units->[0]) . ")";
        if (@$zh_units != @$en_units) {
            fail(sprintf "%s: %d paragraphs, items or commands in Chinese, %d in English", $where, scalar @$zh_units, scalar @$en_units);
            next;
        }
        for my $u (0 .. $#$zh_units) {
            my ($zh, $en) = ($zh_units->[$u], $en_units->[$u]);
            my $pair = "$path: Chinese \"" . first_words($zh) . "\" and English \"" . first_words($en) . "\"";
            if ($zh->[0] ne $en->[0]) {
                fail("$pair: a $zh->[0] against a $en->[0]");
                next;
            }
            if ($zh->[0] eq 'command') {
                fail("$pair: different commands") if $zh->[1] ne $en->[1];
                next;
            }
            my $zh_words = latin_words($zh->[1]);
            my $en_words = latin_words($en->[1]);
            for (sort keys %$zh_words) {
                fail("$pair: only the Chinese names $_") unless $en_words->{$_};
            }
            for (sort keys %$en_words) {
                next if $zh_words->{$_} || !($latin->{$_} || /\d/);
                fail("$pair: only the English names $_");
            }
            for (chinese_runs($en->[1])) {
                fail("$pair: only the English has $_") if index($zh->[1], $_) < 0;
            }
            for (@program_texts) {
                fail("$pair: only the Chinese has \"$_\"") if index($zh->[1], $_) >= 0 && index($en->[1], $_) < 0;
            }
            (my $zh_flat = $zh->[1]) =~ s/\s+//g;
            (my $en_flat = $en->[1]) =~ s/\s+/ /g;
            for my $term (@glossary) {
                my ($zh_term, $en_term) = @$term;
                my $in_zh = $zh_flat =~ /$zh_term/;
                my $in_en = $en_flat =~ $en_term;
                $glossary_use->{$zh_term}++ if $in_zh && $in_en;
                fail("$pair: the Chinese has $zh_term, the English no $en_term") if $in_zh && !$in_en;
                fail("$pair: the English has $en_term, the Chinese no $zh_term") if $in_en && !$in_zh;
            }
        }
    }
    printf "%s: Chinese and English, %d sections each\n", $path, $sections;
}

my ($readme_path, $zip_path) = @ARGV;
die "usage: guide_same.pl README.md release/README.txt\n" unless defined $zip_path;
my $readme = slurp($readme_path);
my $zip = slurp($zip_path);
my $readme_chinese = between($readme, "## 给玩家\n", "## For players\n", $readme_path);
my $readme_english = between($readme, "## For players\n", "\n## ", $readme_path);
my $zip_chinese = between($zip, "【中文】\n", "[English]\n", $zip_path);
my $zip_english = between($zip, "[English]\n", undef, $zip_path);

check_tokens($readme_chinese, $readme_english, $readme_path, 0);
check_tokens($zip_chinese, $zip_english, $zip_path, 1);
($readme_chinese, $readme_english) = split /\x00/, version_to_token("$readme_chinese\x00$readme_english", $readme_path, 0);
compare_files('Chinese', 1, $readme_chinese, $readme_path, $zip_chinese, $zip_path);
compare_files('English', 0, $readme_english, $readme_path, $zip_english, $zip_path);

my %glossary_use;
compare_languages($readme_path, 0, $readme_chinese, $readme_english, \%glossary_use);
compare_languages($zip_path, 1, $zip_chinese, $zip_english, {});
for (@glossary) {
    fail("the glossary's $_->[0] / $_->[1] is used nowhere in $readme_path: drop it or use it") unless $glossary_use{$_->[0]};
}

for my $own ([\%only_in_readme, $readme, $readme_path], [\%only_in_zip, $zip, $zip_path]) {
    my ($list, $text, $path) = @$own;
    (my $flat = $text) =~ s/[`*"\s]//g;
    for (sort keys %$list) {
        (my $wanted = $_) =~ s/\s//g;
        next if index(lc $flat, lc $wanted) >= 0;
        fail("listed as only in $path, but not there: $_");
    }
}
exit($failures ? 1 : 0);
