{ Compiles an HTML Help project into a compiled help file:

    qv-chm-compiler PROJECT.hhp OUTPUT.chm

  It does what Free Pascal's chmcmd does, with Free Pascal's own CHM library, except for the
  context map: chmcmd 3.2.2 records each mapped topic under the path the page had on the
  machine that compiled it (/home/.../principal.html), so a viewer asked for a help context
  looks for a page that the archive does not hold. Here a topic is recorded under its path
  inside the archive, as the viewers expect.

  Exit status: 0 when the file was written; 1 when the project has an error (a missing page,
  a context without a topic), and then no file is left behind. }
program chm_compiler;

{$mode objfpc}{$H+}

uses
  {$ifdef unix}cwstring,{$endif} Classes, SysUtils, chmfilewriter, chmwriter, chmsitemap;

type
  TProject = class(TChmProject)
  public
    procedure WriteChm(AOutStream: TStream); override;
  end;

var
  Errors: Integer = 0;

procedure Report(Project: TChmProject; Kind: TChmProjectErrorKind; Msg: String;
  DetailLevel: Integer = 0);
begin
  if Kind in [chmerror, chmwarning] then
  begin
    WriteLn(StdErr, ChmErrorKindText[Kind], ': ', Msg);
    Inc(Errors);
  end;
end;

procedure TProject.WriteChm(AOutStream: TStream);
var
  Writer: TChmWriter;
  Contents: TChmSiteMap;
  Node: TChmContextNode;
  I: Integer;
begin
  LoadSitemaps;
  if ScanHtmlContents then
    ScanHtml;
  Contents := nil;
  Writer := TChmWriter.Create(AOutStream, False);
  try
    Writer.OnGetFileData := @GetData;
    Writer.OnLastFile := @LastFileAdded;
    Writer.FilesToCompress.AddStrings(Files);
    Writer.FilesToCompress.AddStrings(OtherFiles);
    Writer.DefaultPage := DefaultPage;
    Writer.Title := Title;
    Writer.DefaultFont := DefaultFont;
    Writer.FullTextSearch := MakeSearchable;
    Writer.HasBinaryTOC := MakeBinaryTOC;
    Writer.HasBinaryIndex := MakeBinaryIndex;
    Writer.IndexName := IndexFileName;
    Writer.TocName := TableOfContentsFileName;
    Writer.ReadmeMessage := ReadmeMessage;
    Writer.DefaultWindow := DefaultWindow;
    Writer.LocaleID := LocaleID;
    for I := 0 to Files.Count - 1 do
    begin
      if not FileExists(Files[I]) then
        Report(Self, chmerror, 'File ' + Files[I] + ' does not exist');
      Node := TChmContextNode(Files.Objects[I]);
      if Assigned(Node) and (Node.ContextNumber <> 0) then
        Writer.AddContext(Node.ContextNumber, Files[I]);
    end;
    if Windows.Count > 0 then
      Writer.Windows := Windows;
    if MergeFiles.Count > 0 then
      Writer.MergeFiles := MergeFiles;
    if (TableOfContentsFileName <> '') and FileExists(TableOfContentsFileName) then
    begin
      Contents := TChmSiteMap.Create(stTOC);
      Contents.LoadFromFile(TableOfContentsFileName);
      Writer.TocSitemap := Contents;
    end;
    Writer.Execute;
  finally
    Writer.Free;
    Contents.Free;
  end;
end;

var
  Project: TProject;
  Output: TFileStream;
  ProjectFile, OutputFile: String;
begin
  if ParamCount <> 2 then
  begin
    WriteLn(StdErr, 'Usage: qv-chm-compiler PROJECT.hhp OUTPUT.chm');
    Halt(64);
  end;
  ProjectFile := ExpandFileName(ParamStr(1));
  OutputFile := ExpandFileName(ParamStr(2));
  if not FileExists(ProjectFile) then
  begin
    WriteLn(StdErr, 'Error: ', ProjectFile, ' does not exist');
    Halt(1);
  end;
  // The project names its pages relative to its own folder.
  ChDir(ExtractFilePath(ProjectFile));
  Project := TProject.Create;
  try
    Project.OnError := @Report;
    try
      Project.FileName := ProjectFile;
      Project.LoadFromHhp(ProjectFile, False);
      Output := TFileStream.Create(OutputFile, fmCreate);
      try
        Project.WriteChm(Output);
      finally
        Output.Free;
      end;
    except
      on E: Exception do
        Report(Project, chmerror, E.Message);
    end;
  finally
    Project.Free;
  end;
  if Errors > 0 then
  begin
    DeleteFile(OutputFile);
    Halt(1);
  end;
end.
