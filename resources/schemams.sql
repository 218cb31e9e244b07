SET ANSI_NULLS ON
SET QUOTED_IDENTIFIER ON
/****** Object:  Table [dbo].[material] ******/
CREATE TABLE [dbo].[material](
	[id] [int] IDENTITY(1,1) NOT NULL,
	[cislozakazky] [int] NULL,
	[kod] [nvarchar](50) NULL,
	[nazev] [nvarchar](255) NULL,
	[seriovecislo] [nvarchar](100) NULL,
	[cena] [float] NULL,
	[pocet] [float] NULL,
	[udaj1] [nvarchar](255) NULL,
	[udaj2] [nvarchar](255) NULL,
 CONSTRAINT [PK_material] PRIMARY KEY CLUSTERED 
(
	[id] ASC
)WITH (PAD_INDEX = OFF, STATISTICS_NORECOMPUTE = OFF, IGNORE_DUP_KEY = OFF, ALLOW_ROW_LOCKS = ON, ALLOW_PAGE_LOCKS = ON) ON [PRIMARY]
) ON [PRIMARY]

/****** Object:  Table [dbo].[prematerial] ******/
CREATE TABLE [dbo].[prematerial](
	[id] [int] IDENTITY(1,1) NOT NULL,
	[kod] [nvarchar](50) NULL,
	[nazev] [nvarchar](255) NULL,
	[cena] [float] NULL,
	[udaj1] [nvarchar](255) NULL,
	[udaj2] [nvarchar](255) NULL,
 CONSTRAINT [PK_prematerial] PRIMARY KEY CLUSTERED 
(
	[id] ASC
)WITH (PAD_INDEX = OFF, STATISTICS_NORECOMPUTE = OFF, IGNORE_DUP_KEY = OFF, ALLOW_ROW_LOCKS = ON, ALLOW_PAGE_LOCKS = ON) ON [PRIMARY]
) ON [PRIMARY]

/****** Object:  Table [dbo].[zakaznici] ******/
CREATE TABLE [dbo].[zakaznici](
	[id] [int] IDENTITY(1,1) NOT NULL,
	[nazevfirmy] [nvarchar](255) NULL,
	[jmeno] [nvarchar](255) NULL,
	[telefon] [nvarchar](50) NULL,
	[mobil] [nvarchar](50) NULL,
	[skype] [nvarchar](100) NULL,
	[email] [nvarchar](255) NULL,
	[icq] [nvarchar](50) NULL,
	[www] [nvarchar](255) NULL,
	[ulice] [nvarchar](255) NULL,
	[obec] [nvarchar](255) NULL,
	[psc] [nvarchar](20) NULL,
	[ico] [nvarchar](20) NULL,
	[dico] [nvarchar](20) NULL,
	[pico] [int] NULL,
	[poznamka] [nvarchar](max) NULL,
	[udaj1] [nvarchar](255) NULL,
	[udaj2] [nvarchar](255) NULL,
	[udaj3] [nvarchar](255) NULL,
 CONSTRAINT [PK_zakaznici] PRIMARY KEY CLUSTERED 
(
	[id] ASC
)WITH (PAD_INDEX = OFF, STATISTICS_NORECOMPUTE = OFF, IGNORE_DUP_KEY = OFF, ALLOW_ROW_LOCKS = ON, ALLOW_PAGE_LOCKS = ON) ON [PRIMARY]
) ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]

/****** Object:  Table [dbo].[users] ******/
CREATE TABLE [dbo].[users](
	[userid] [int] IDENTITY(1,1) NOT NULL,
	[uzivatel] [nvarchar](100) NULL,
	[heslo] [nvarchar](255) NULL,
	[typ] [nvarchar](50) NULL,
	[pridan] [datetime] NULL,
	[udaj1] [nvarchar](255) NULL,
	[udaj2] [nvarchar](255) NULL,
 CONSTRAINT [PK_users] PRIMARY KEY CLUSTERED 
(
	[userid] ASC
)WITH (PAD_INDEX = OFF, STATISTICS_NORECOMPUTE = OFF, IGNORE_DUP_KEY = OFF, ALLOW_ROW_LOCKS = ON, ALLOW_PAGE_LOCKS = ON) ON [PRIMARY]
) ON [PRIMARY]

/****** Object:  Table [dbo].[opravy] ******/
CREATE TABLE [dbo].[opravy](
	[cislozakazky] [int] IDENTITY(1,1) NOT NULL,
	[datumprijeti] [datetime] NULL,
	[datumovereni] [datetime] NULL,
	[datumodeslani] [datetime] NULL,
	[datumprijetizpet] [datetime] NULL,
	[datumzhotoveni] [datetime] NULL,
	[datumpredani] [datetime] NULL,
	[druhzbozi] [nvarchar](255) NULL,
	[prislusenstvi] [nvarchar](255) NULL,
	[stav] [nvarchar](255) NULL,
	[seriovecislo] [nvarchar](100) NULL,
	[vadadlezakaznika] [nvarchar](max) NULL,
	[prijal] [nvarchar](100) NULL,
	[provedl] [nvarchar](100) NULL,
	[zakaznikjmeno] [nvarchar](255) NULL,
	[zakaznikkontakt] [nvarchar](255) NULL,
	[vysledek] [nvarchar](max) NULL,
	[poznamka] [nvarchar](max) NULL,
	[popispraci] [nvarchar](max) NULL,
	[internipoznamka] [nvarchar](max) NULL,
	[cenaprace] [float] NULL,
	[vadaoverena] [nvarchar](max) NULL,
	[pozadovanereseni] [nvarchar](max) NULL,
	[vyrizenidodnu] [int] NULL,
	[predatumzhotoveni] [datetime] NULL,
	[log] [nvarchar](max) NULL,
	[aktstav] [nvarchar](max) NULL,
	[precena] [float] NULL,
	[udaj1] [nvarchar](255) NULL,
	[udaj2] [nvarchar](255) NULL,
	[udaj3] [nvarchar](255) NULL,
	[udaj4] [nvarchar](255) NULL,
	[udaj5] [nvarchar](255) NULL,
	[naklady] [float] NULL,
	[reklamace] [int] NULL,
	[datumprodeje] [datetime] NULL,
	[datumdodavateli] [datetime] NULL,
	[datumoddodavatele] [datetime] NULL,
	[cislodokladu] [nvarchar](100) NULL,
	[nazevdodavatele] [nvarchar](255) NULL,
	[dodacilist] [nvarchar](100) NULL,
	[rma] [nvarchar](100) NULL,
	[zpusobvyrizenid] [nvarchar](255) NULL,
	[noveseriovecislo] [nvarchar](100) NULL,
	[iddletypu] [int] NULL,
	[externiodkaz] [nvarchar](255) NULL,
 CONSTRAINT [PK_opravy] PRIMARY KEY CLUSTERED 
(
	[cislozakazky] ASC
)WITH (PAD_INDEX = OFF, STATISTICS_NORECOMPUTE = OFF, IGNORE_DUP_KEY = OFF, ALLOW_ROW_LOCKS = ON, ALLOW_PAGE_LOCKS = ON) ON [PRIMARY]
) ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]
